#include "Folivex/recordview/attachments/AdjunctWnd.h"
#include "SRC/WxText.h"

#include <filesystem>

#include <wx/dnd.h>
#include <wx/filesys.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include <gtk/gtk.h>

#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/attachments/AdjunctList.h"
#include "Folivex/recordview/attachments/AdjunctRows.h"
#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Platform/ComError.h"
#include "Platform/ProgramFolder.h"
#include "SRC/CatchSite.h"
#include "SRC/DHTMLCtrl.h"
#include "Platform/FileBytes.h"

using namespace AdjunctRules;

namespace {

constexpr long kAdjunctToolBarStyle = wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_NOICONS | wxTB_NODIVIDER;

template <class T>
T* AncestorOf(const wxWindow* window) {
  for (wxWindow* parent = window ? window->GetParent() : nullptr; parent; parent = parent->GetParent())
    if (auto* found = dynamic_cast<T*>(parent)) return found;
  return nullptr;
}

// Files dropped anywhere on the tab (list, preview, toolbar) go to the
// window.
class CAdjunctDropTarget : public wxFileDropTarget {
 public:
  explicit CAdjunctDropTarget(CAdjunctWnd* window) : window_(window) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    std::vector<std::string> files;
    for (const wxString& name : names) files.push_back(name.utf8_string());
    window_->CallAfter([window = window_, files] { window->OnDropFiles(files); });
    return true;
  }

 private:
  CAdjunctWnd* window_;
};

}  // namespace

CAdjunctWnd::CAdjunctWnd(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::AdjunctWnd, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  CreateToolBar();
  splitter_ = new ST_SplitterWnd(0);
  splitter_->SetProfileSection("AdjunctSplitterWnd");
  splitter_->CreatePanes(
      this,
      [this](wxWindow* pane, wxWindowID paneId) {
        preview_ = new CDHTMLCtrl(pane, paneId);
        // Attachments are outside files: their scripts never run, they
        // load nothing from the network and cannot move the view.
        preview_->SetPolicy(CWebPagePolicy::OutsidePages());
        preview_->SetKeepDefaultDownload(true);
        preview_->SetShowScrollBars(true);
        return preview_;
      },
      [this](wxWindow* pane, wxWindowID paneId) {
        list_ = new CAdjunctList(this, pane, paneId);
        return list_;
      },
      true);
  splitter_->LoadPaneSizes();

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(toolBar_, 0, wxEXPAND);
  sizer->Add(splitter_, 1, wxEXPAND);
  SetSizer(sizer);

  SetDropTarget(new CAdjunctDropTarget(this));
  list_->SetDropTarget(new CAdjunctDropTarget(this));
  toolBar_->SetDropTarget(new CAdjunctDropTarget(this));
  if (wxWebView* browser = preview_->GetWebView()) {
    // The browser takes a dropped file itself and opens it in the pane,
    // which adds nothing: without its own drop site the drop goes up to the
    // window around it.
    gtk_drag_dest_unset(GTK_WIDGET(browser->GetNativeBackend()));
    browser->SetDropTarget(new CAdjunctDropTarget(this));
  }

  Bind(wxEVT_TOOL, &CAdjunctWnd::OnCommand, this);
  Bind(wxEVT_CHAR_HOOK, &CAdjunctWnd::OnCharHook, this);
  Bind(wxEVT_SIZE, &CAdjunctWnd::OnSize, this);
  // A tab shown at the size it had hidden gets no size event.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    event.Skip();
    if (event.IsShown() && !firstSplitMade_) CallAfter(&CAdjunctWnd::FitColumns);
  });
  // The toolkit sizes the panes after the window: after a resize the list's
  // own new width is checked as well. A drag of the bar is the user's.
  list_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    if (fitDue_) CallAfter(&CAdjunctWnd::FitColumns);
  });
  splitter_->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [this](wxSplitterEvent& event) {
    event.Skip();
    fitDue_ = false;
  });
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(EditorRecordId() != 0); }, kAddFullText);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(EditorRecordId() != 0); }, kAddRelatedFile);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(EditorRecordId() != 0); }, kAddPicture);
}

CAdjunctWnd::~CAdjunctWnd() = default;

void CAdjunctWnd::CreateToolBar() {
  toolBar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kAdjunctToolBarStyle);
  const struct {
    int id;
    const char* text;
  } buttons[] = {{kAddFullText, "插入全文"}, {kAddRelatedFile, "添加相关文件"}, {kAddPicture, "添加图片文件"},
                 {kInsertNote, "插入笔记"}};
  for (const auto& button : buttons)
    toolBar_->AddTool(button.id, Text(button.text), wxBitmap(16, 16), Text(button.text));
  toolBar_->AddStretchableSpace();
  toolBar_->AddTool(kZoom, Text("缩放"), wxBitmap(16, 16), Text("缩放显示"));
  toolBar_->Realize();
}

LRESULT CAdjunctWnd::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case LibraryMessages::WM_RECORD_CHANGED:
      // The editor's record counts, not the id the message carries.
      if (IsShown()) LoadAttachments();
      return 0;
    case RecordViewMessages::WM_TAB_ACTIVATED:
      return OnTabActivated();
    case WM_THEME_CHANGED:
      list_->SetTheme(static_cast<int>(wParam));
      Refresh();
      return 0;
    default:
      return 0;
  }
}

void CAdjunctWnd::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case kAddFullText:
      list_->AddFullTextFile();
      break;
    case kAddRelatedFile:
      list_->AddRelatedFile();
      break;
    case kAddPicture:
      list_->AddPictureFile();
      break;
    case kInsertNote:
    case kZoom:
      if (auto* tabs = AncestorOf<CLowRightTabsView>(this)) {
        if (event.GetId() == kZoom) tabs->GetPageFrame()->OnZoomRecordPane();
        else tabs->GetPageFrame()->OnInsertNote();
      }
      break;
    default:
      event.Skip();
  }
}

void CAdjunctWnd::OnCharHook(wxKeyEvent& event) {
  if (event.ControlDown() && (event.GetKeyCode() == 'A' || event.GetKeyCode() == 'a')) {
    list_->SelectAll();
    return;
  }
  event.Skip();
}

void CAdjunctWnd::OnSize(wxSizeEvent&) {
  Layout();
  fitDue_ = true;
  FitColumns();
}

void CAdjunctWnd::FitColumns() {
  if (!firstSplitMade_ && IsShownOnScreen() && splitter_->IsSplit() && !splitter_->IsCollapsed() &&
      splitter_->GetClientSize().x > 0) {
    firstSplitMade_ = true;
    const int sash = FirstSashPosition(splitter_->GetClientSize().x, splitter_->GetSashPosition());
    if (sash != splitter_->GetSashPosition()) splitter_->SetSashPosition(sash);
  }
  if (ListColumnNeedsWidening(splitter_->IsCollapsed() || !splitter_->IsSplit(), splitter_->GetClientSize().x,
                              list_->GetClientSize().x))
    SetColumnSizes();
}

void CAdjunctWnd::SetColumnSizes() {
  if (!IsShownOnScreen()) return;
  // The list takes what the preview and the bar leave.
  splitter_->SetSashPosition(PreviewColumnWidth(GetClientSize().x));
}

void CAdjunctWnd::LoadAttachments() {
  CatchAtSite(CATCH_SITE(this), [&] {
    list_->Clear();
    if (EditorRecordId() == 0) return;
    CComPtr<ILIRecord> record = EditorRecord();
    for (const AdjunctRow& row : ReadAdjunctRows(record)) list_->AddRow(row);
    list_->Populate();
    if (list_->GetRowCount() == 0) return;
    Preview(kBlankPage);
    list_->PreviewFirst();
  });
}

LRESULT CAdjunctWnd::OnTabActivated() {
  CComPtr<ILIRecord> record = CatchAtSite(CATCH_SITE(this), [&] { return EditorRecord(); }, CComPtr<ILIRecord>());
  VARIANT_BOOL isNew = VARIANT_FALSE;
  if (record && SUCCEEDED(record->IsNew(&isNew)) && isNew != VARIANT_FALSE) {
    SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), RecordViewMessages::WM_SELECT_DETAIL_TAB, 0,
                0);
    ShowMessageBox({}, "请先保存记录的基本信息", {}, this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
    return -1;
  }
  LoadAttachments();
  return 0;
}

void CAdjunctWnd::Preview(const std::string& page) {
  if (page == shownPage_) return;
  shownPage_ = page;
  if (page == kBlankPage) {
    preview_->Navigate(page);
    return;
  }
  const wxString url = wxFileSystem::FileNameToURL(wxString::FromUTF8(page));
  const std::string extension = LowerExtension(page);
  if (extension != "htm" && extension != "html") {
    preview_->Navigate(url);
    return;
  }
  // A page is shown from its bytes with the content policy in front: a file
  // loaded by address would carry none.
  std::string html = Platform::ReadFileBytes(std::filesystem::path(page)).value_or(std::string());
  InsertContentPolicy(html, preview_->Policy().ContentSecurityPolicy());
  preview_->ShowPage(html, url);
}

void CAdjunctWnd::ShowEmptyStateOf(int rowCount) {
  const std::string emptyPage = EmptyListPage(Platform::GetProgramFolder());
  if (rowCount == 0)
    Preview(emptyPage);
  else if (shownPage_ == emptyPage)
    Preview(kBlankPage);
}

void CAdjunctWnd::OnDropFiles(const std::vector<std::string>& files) {
  // Only the first file counts.
  if (files.empty()) return;
  const std::string& path = files.front();
  if (EditorRecordId() == 0 || IsPlaceholderPicture(path, Platform::GetProgramFolder())) return;
  if (!list_->AddAttachment(DropKind(path), path)) return;
  list_->Populate();
  // A file the pane cannot show is not handed to the browser, which would
  // offer to download it.
  if (ClickPreviewPage(path)) Preview(path);
}

CComPtr<ILIRecord> CAdjunctWnd::EditorRecord() const {
  const auto* tabs = AncestorOf<CLowRightTabsView>(this);
  const CEditHtmView* editor = tabs ? tabs->GetPageFrame()->GetEditorView() : nullptr;
  CComPtr<ILIRecord> held = editor ? editor->GetCurrentRecord() : nullptr;
  const std::int32_t id = EditorRecordId();
  if (id == 0) {
    // Only a new record, not stored yet, has no id.
    VARIANT_BOOL isNew = VARIANT_FALSE;
    return held && SUCCEEDED(held->IsNew(&isNew)) && isNew != VARIANT_FALSE ? held : nullptr;
  }
  if (editor && editor->GetCurrentRecordId() == id) return held;
  // A record handed to the editor while its tab is hidden waits there until
  // the tab is shown: this tab reads that record from the database.
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  CComPtr<ILIRecord> record;
  if (database) ThrowIfFailed(database->GetRecord(id, nullptr, &record), IUserTable::kIID);
  return record;
}

std::int32_t CAdjunctWnd::EditorRecordId() const {
  const auto* tabs = AncestorOf<CLowRightTabsView>(this);
  return tabs ? tabs->EditorRecordId() : 0;
}
