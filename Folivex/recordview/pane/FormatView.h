#pragma once
// CFormatView: the tab "格式化显示" of the literature page, the current record
// in the output format chosen on the page frame's format toolbar, as the
// page "Literature?LTRecord=..&Format=.." (LiteratureDisposal.h). A saved web
// page of the older kind shows its snapshot instead. Registered as window 5.
//
// A record handed over while the tab is hidden waits and is shown when the
// tab is shown; only the last one waits. The view's menu (复制, 全选) opens
// from the page through a script of the view, and every page the view shows
// takes the font of "FORMATVIEW" (formatFontResize), citation pages too.

#include <wx/combobox.h>

#include "Platform/ComPtr.h"
#include "Platform/MessageWindow.h"
#include "SRC/DHTMLCtrl.h"

struct ILIRecord;
class CLIFrameWnd;
class wxTextCtrl;

class CFormatView : public CDHTMLCtrl {
 public:
  // Commands the view answers.
  static constexpr int kFind = 5008;
  static constexpr int kCopy = 57634;
  static constexpr int kSelectAll = 57642;
  static constexpr int kOpenWebAddress = 32771;

  CFormatView(CLIFrameWnd* frame, wxWindowID id);
  ~CFormatView() override;

  // The page frame's format toolbar boxes: formats (1091), font names (1092)
  // and font sizes (1093).
  void SetBoxes(wxComboBox* formats, wxComboBox* fontNames, wxComboBox* fontSizes);

  // WM_LOAD_RECORD: shows the record now when the view is visible or
  // `showHidden`, else keeps it waiting.
  void OnRecordChanged(ILIRecord* record, bool showHidden);
  void OnRefreshRecord() { ShowRecord(); }
  void ShowRecord();

  void OnFormatSelected();
  void OnFontNameChanged();
  void OnFontSizeChanged();
  void OnFind();
  void OnSelectAll();
  void OnCopy();
  void OnOpenWebAddress();
  // True for the commands above; the frame offers them here first.
  bool HandleCommand(int id);

  ILIRecord* GetCurrentRecord() const { return current_.Get(); }
  bool HasPendingRecord() const { return pending_; }
  // The address shown last ("about:blank" for none).
  const std::string& GetShownUrl() const { return shownUrl_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnShowWindow(wxShowEvent& event);
  void Navigate(const std::string& url, const CWebPagePolicy& policy = CWebPagePolicy::ProgramPages());
  bool ShowSnapshot();
  void ApplyFont();
  void ShowContextMenu();
  void CloseFindBar();

  CLIFrameWnd* frame_;
  CComPtr<ILIRecord> current_;
  CComPtr<ILIRecord> pendingRecord_;
  bool pending_ = false;
  wxComboBox* formatBox_ = nullptr;
  wxComboBox* fontNameBox_ = nullptr;
  wxComboBox* fontSizeBox_ = nullptr;
  int lastFormatEntry_ = 0;
  std::string shownUrl_;
  wxTextCtrl* findBox_ = nullptr;
  Platform::MessageWindow messages_;
};
