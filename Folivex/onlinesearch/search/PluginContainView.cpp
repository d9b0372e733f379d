/*
 * Hosts one plug-in's window in a scrolled page, beside an optional tip page, and links the
 * plug-in to the program. Attach supplies the search object and window handle after construction;
 * until then the layout and cancel calls do nothing. Messages sent to the page become a busy tab,
 * an import notice, a folder answer or a forwarded task message. ArrangePluginWindow runs again
 * whenever the window, the tip or the size changes, and keys are offered to the plug-in before the
 * program.
 */
#include "Folivex/onlinesearch/search/PluginContainView.h"

#include <wx/stattext.h>

#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/SearchSites.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Platform/ComError.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/CatchSite.h"
#include "SRC/DHTMLCtrl.h"

namespace {

constexpr int kTipViewId = 100;
constexpr int kImportedNotice = 472;
constexpr int kNothingImportedNotice = 473;

// One callback shared by all pages. As a local static it is made on first use, so setting it does
// not depend on the order in which static objects are initialised.
CPluginContainView::ImportNotice& Notice() {
  static CPluginContainView::ImportNotice notice;
  return notice;
}

}  // namespace

void CPluginContainView::SetImportNotice(ImportNotice notice) { Notice() = std::move(notice); }

void CPluginContainView::ShowImportNotice(int count, const std::string& link) {
  // Without an installed callback the result is dropped silently.
  if (Notice()) Notice()(count != 0 ? kImportedNotice : kNothingImportedNotice, count, link);
}

CPluginContainView::CPluginContainView(wxWindow* parent, int mode)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxCLIP_CHILDREN),
      m_nMode(mode),
      messages_(this, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  SetScrollRate(10, 10);
  Bind(wxEVT_SIZE, &CPluginContainView::OnSize, this);
  Bind(wxEVT_CHAR_HOOK, &CPluginContainView::OnPluginPretranslate, this);
}

CPluginContainView::~CPluginContainView() {
  if (search_) search_->Destroy();
}

// The handle takes effect only if it belongs to a child of this page, because GetPluginWindow
// searches the children for it.
void CPluginContainView::Attach(IOnlineSearch* search, HWND pluginWindow) {
  search_ = search;
  pluginWindow_ = pluginWindow;
  if (wxWindow* plugin = GetPluginWindow()) SetVirtualSize(plugin->GetSize());
  ArrangePluginWindow();
}

// Searched afresh on each call instead of keeping a pointer: a destroyed plug-in window is no
// longer among the children, so the result is null and not a dangling pointer.
wxWindow* CPluginContainView::GetPluginWindow() const {
  if (!pluginWindow_) return nullptr;
  for (wxWindow* child : GetChildren())
    if (Platform::MessageWindow::FromWindow(child) == pluginWindow_) return child;
  return nullptr;
}

void CPluginContainView::ShowTip(const std::string& path) {
  // A plain page: the tip runs no script of ours.
  auto* tip = new CDHTMLCtrl(this, kTipViewId);
  tip->Navigate(wxString::FromUTF8("file://" + path));
  // Set before arranging, since the layout depends on whether a tip exists. Without a plug-in
  // window the tip is not placed yet; the Attach that brings one arranges both.
  tipView_ = tip;
  ArrangePluginWindow();
}

void CPluginContainView::ShowMissingNote(const std::string& text) {
  // The page owns the label as its parent and deletes it with itself, so no pointer is kept.
  new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text), wxPoint(12, 12));
}

void CPluginContainView::CancelSearch() {
  if (search_) search_->Cancel();
}

LRESULT CPluginContainView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PLUGIN_BUSY:
      return OnPluginBusy(wParam, lParam);
    case WM_PLUGIN_IMPORTED:
      return OnPluginImported();
    case WM_PLUGIN_QUERY_FOLDER:
      return OnPluginQueryFolder(wParam);
    case WM_TASK_STARTED:
      return OnTaskStartedForward(wParam, lParam);
    default:
      return 0;
  }
}

// wParam tells whether the tab is busy, and an lParam of -1 reports a failed download. The tab is
// updated first, so it already shows its new state when the message box opens.
LRESULT CPluginContainView::OnPluginBusy(WPARAM wParam, LPARAM lParam) {
  if (auto* tabs = dynamic_cast<CLISearchTabsView*>(GetParent())) tabs->SetTabBusy(this, wParam != 0);
  if (lParam != -1) return 0;
  // A plug-in that can say which site failed and why says it.
  std::string text;
  // The interface is optional: if the search does not offer it, or gives no text, the general
  // message is shown.
  if (const CComQIPtr<IOnlineSearchFailure> failure(search_.Get()); failure) failure->GetFailureText(&text);
  ShowMessageBox("", text.empty() ? "对不起，下载失败，请重试。" : text, "", this, "下载失败", MB_OK | MB_ICONWARNING);
  return 0;
}

LRESULT CPluginContainView::OnPluginImported() {
  CatchAtSite(CATCH_SITE(this), [&] {
    CComPtr<IUnknown> held;
    if (search_) search_->get_Setting(&held);
    const CComQIPtr<IPluginTask> task(held.Get());
    // Also reached when there is no search, as querying a null pointer gives null. The throw skips
    // both the record notification and the notice, and CatchAtSite takes it.
    if (!task) ThrowIfFailed(E_POINTER, "the page's search has no task");
    NotifyRecordsImported(task.Get());
    std::string link;
    task->GetResultText(&link);
    // Starts at 0, so a call that writes no count leads to the nothing-imported notice.
    std::int32_t count = 0;
    task->GetImportedCount(&count);
    ShowImportNotice(count, link);
  });
  return 0;
}

// Answers with the id of the selected node, or 0 when none is selected. A node that is not a
// folder counts only if wParam is 0: with id 12, wParam 0 gives 12 and wParam 1 gives 0.
LRESULT CPluginContainView::OnPluginQueryFolder(WPARAM wParam) {
  const LRESULT node =
      SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), LibraryMessages::WM_GET_SELECTED_NODE, 0, 0);
  if (!node) return 0;
  const auto* data = reinterpret_cast<const FolderNodeData*>(node);
  if (data->kind == kFolderNode) return data->id;
  return wParam != 0 ? 0 : data->id;
}

LRESULT CPluginContainView::OnTaskStartedForward(WPARAM wParam, LPARAM lParam) {
  return SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_TASK_STARTED, wParam, lParam);
}

// The char hook arrives before the focused control gets the key. In search mode the plug-in is
// asked first, and a nonzero answer ends the key there.
void CPluginContainView::OnPluginPretranslate(wxKeyEvent& event) {
  wxWindow* plugin = GetPluginWindow();
  if (m_nMode == SearchSites::kSearchMode && plugin) {
    PluginKey key{event.GetKeyCode(), event.ControlDown(), event.ShiftDown(), event.AltDown()};
    // SendMessage returns only after the message is handled, so passing the address of a local is
    // sound as long as the receiver does not keep it.
    if (SendMessage(pluginWindow_, WM_PLUGIN_PRETRANSLATE, reinterpret_cast<WPARAM>(&key), 0) != 0) return;
  }
  const int code = event.GetKeyCode();
  const bool editKey = code == WXK_DELETE ||
                       (event.ControlDown() && (code == 'A' || code == 'C' || code == 'V' || code == 'X'));
  // The form's own box takes these keys; the program's keys (the frame's
  // select-all, copy, paste, cut and delete of records) never see them.
  if (editKey && plugin) event.StopPropagation();
  // Needed for edit keys as well: stopping propagation only bars the parents, while without Skip
  // the focused control would not get the key.
  event.Skip();
}

void CPluginContainView::OnSize(wxSizeEvent& event) {
  // Lets the scrolled window do its own size handling too.
  event.Skip();
  ArrangePluginWindow();
}

void CPluginContainView::ArrangePluginWindow() {
  wxWindow* plugin = GetPluginWindow();
  if (!plugin) return;
  // Stays 0 outside result mode or without a search, and the layout is then worked out from that.
  int info = 0;
  if (m_nMode == SearchSites::kResultMode && search_) search_->GetPluginInfo(&info, nullptr);
  const wxSize client = GetClientSize();
  const SearchSites::PluginLayout layout =
      SearchSites::LayoutPluginView(m_nMode, {client.x, client.y}, tipView_ != nullptr, info);
  // An empty plug-in size in the layout means that the window keeps the size it has.
  if (layout.plugin) plugin->SetSize(layout.plugin->width, layout.plugin->height);
  if (tipView_ && layout.tipLeft)
    tipView_->SetSize(*layout.tipLeft, plugin->GetPosition().y, layout.tip.width, layout.tip.height);
  // The scroll range comes last, from the same layout, so the scroll bars match the sizes just
  // set.
  SetVirtualSize(layout.scroll.width, layout.scroll.height);
}
