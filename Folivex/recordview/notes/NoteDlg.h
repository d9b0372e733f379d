#pragma once
// CNoteDlg: the note dialog ("笔记"), a modeless window the literature page
// frame makes once and shows with its insert-note command. It holds one
// note window in dialog mode and registers as window 36. Closing asks to
// save a changed note (取消 keeps it open), gives the note pane (window 24)
// its text back and only hides the dialog, which stays for the next use.
// While shown it answers WM_CAN_LEAVE_RECORD with the same question.

#include <cstdint>
#include <memory>

#include <wx/dialog.h>

#include "Folivex/recordview/notes/INoteEditorLink.h"
#include "Platform/MessageWindow.h"

class CNoteWnd;

class CNoteDlg : public wxDialog {
 public:
  static constexpr int kNoteWndId = 1307;

  CNoteDlg(wxWindow* parent, std::unique_ptr<INoteEditorLink> link);

  void SetRecordId(std::int32_t id) { recordId_ = id; }
  std::int32_t GetRecordId() const { return recordId_; }
  CNoteWnd* GetNoteWnd() const { return noteWnd_; }
  // Showing loads the remembered record's note.
  bool Show(bool show = true) override;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnClose(wxCloseEvent& event);

  std::int32_t recordId_ = 0;
  CNoteWnd* noteWnd_ = nullptr;
  Platform::MessageWindow messages_;
};
