#pragma once
// CLowRightTabsView: the record detail tabs under the literature list,
// "题录编辑", "格式化显示", "笔记" and "全文和附件". Tabs 0 and 1 show the one
// literature page frame (its editor or its preview); tabs 2 and 3 show the
// notes window (for now its empty place) and the attachments window. Registered
// as window 10.
//
// The tab strip is a notebook of four empty pages; the content under it is
// the window of the current tab, so one window can stand under two tabs.

#include <cstdint>

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class CLIFrameWnd;
class wxBookCtrlEvent;
class wxNotebook;
struct RecordChangeRequest;

class CLowRightTabsView : public wxPanel {
 public:
  CLowRightTabsView(wxWindow* parent, wxWindowID id);

  // The four tabs again when fewer are there, tab 0 selected.
  void RestoreTabs();

  int GetCurSel() const;
  CLIFrameWnd* GetPageFrame() const { return frame_; }
  wxNotebook* GetTabControl() const { return tabs_; }
  // What a click on tab `tab` does (the click handler).
  void OnTabClick(int tab);
  // The id of the stored record the editor shows (0 none or new).
  std::int32_t EditorRecordId() const;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnPageChanging(wxBookCtrlEvent& event);
  void OnRecordChanged(const RecordChangeRequest& request, LPARAM lParam);
  void OnSelectDetailTab(int tab, bool notify);
  // Makes `tab` current without telling anyone.
  void Select(int tab);
  void ShowContent(int tab);

  wxNotebook* tabs_ = nullptr;
  CLIFrameWnd* frame_ = nullptr;
  wxWindow* notes_ = nullptr;
  wxWindow* attachments_ = nullptr;
  Platform::MessageWindow messages_;
};
