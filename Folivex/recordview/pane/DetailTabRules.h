#pragma once
// Which detail tab a click may make current. Tab 0 "题录编辑" is always
// allowed; the others show a stored record, so with no record (or a new one
// not saved yet) the click is refused with "请选择或新建题录" and tab 0 stays.
// Leaving the preview (tab 1) first shows the editor, which may then know a
// record, and asks again.

#include <cstdint>
#include <functional>

struct TabClickDecision {
  // The clicked tab becomes current; else tab 0 is selected and the user told.
  bool accepted = true;
  // The notes window is offered its changed note before anything else.
  bool leaveNotes = false;
  // The page frame was asked to show the editor (WM_TAB_ACTIVATED 0).
  bool editorShown = false;
};

TabClickDecision DecideTabClick(int previousTab, int clickedTab, const std::function<std::int32_t()>& editorRecordId,
                                const std::function<void()>& showEditor);
