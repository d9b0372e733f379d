#pragma once
// CAdjunctWnd: the detail tab "全文和附件", a toolbar over a splitter whose
// left pane previews one attachment (scripts off) and whose right pane is
// the attachment list of the record the editor holds. Files dropped on the
// window become attachments. Registered as window 25; it loads the record
// when it is told of a record change while shown and when its tab is
// clicked.
//
// The window never opens a record of its own: it reads the record object
// the record editor holds.

#include <cstdint>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "Platform/ComPtr.h"
#include "Platform/MessageWindow.h"

struct ILIRecord;
class CAdjunctList;
class CDHTMLCtrl;
class ST_SplitterWnd;
class wxToolBar;

class CAdjunctWnd : public wxPanel {
 public:
  static constexpr int kInsertNote = 12106;
  static constexpr int kZoom = 32772;

  CAdjunctWnd(wxWindow* parent, wxWindowID id);
  ~CAdjunctWnd() override;

  void LoadAttachments();
  // 0 when the attachments were loaded; -1 when the editor's record is new
  // and the first tab was selected instead.
  LRESULT OnTabActivated();
  // Shows a page (a file path or "about:blank") in the preview pane unless
  // it is the page shown.
  void Preview(const std::string& page);
  // The "no attachments" page stands in the preview while the list is
  // empty, and leaves as soon as a row arrives.
  void ShowEmptyStateOf(int rowCount);
  void OnDropFiles(const std::vector<std::string>& files);

  // The record object the editor holds (null without one) and its stored id
  // (0 without one or for a new record).
  CComPtr<ILIRecord> EditorRecord() const;
  std::int32_t EditorRecordId() const;

  const std::string& GetShownPage() const { return shownPage_; }
  CAdjunctList* GetList() const { return list_; }
  CDHTMLCtrl* GetPreview() const { return preview_; }
  wxToolBar* GetToolBar() const { return toolBar_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnSize(wxSizeEvent& event);
  void FitColumns();
  void SetColumnSizes();
  void CreateToolBar();

  wxToolBar* toolBar_ = nullptr;
  ST_SplitterWnd* splitter_ = nullptr;
  CDHTMLCtrl* preview_ = nullptr;
  CAdjunctList* list_ = nullptr;
  // The page the preview pane shows.
  std::string shownPage_;
  // The split of the first showing was made (FirstSashPosition).
  bool firstSplitMade_ = false;
  // The window was resized: the columns are fitted when the list has its
  // new width.
  bool fitDue_ = false;
  Platform::MessageWindow messages_;
};
