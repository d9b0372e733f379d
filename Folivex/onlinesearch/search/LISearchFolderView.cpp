#include "Folivex/onlinesearch/search/LISearchFolderView.h"

#include <wx/image.h>

#include "Folivex/core/MainFrameServices.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/TipFlags.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/SearchMessages.h"
#include "Folivex/onlinesearch/search/SearchNodes.h"
#include "Folivex/ui/BitmapHandling.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ProgramFileLookup.h"
#include "Platform/ComObject.h"
#include "SRC/CatchSite.h"

namespace {

constexpr int kImageCount = 14;
constexpr int kClosedFolder = 0;
constexpr int kOpenFolder = 1;

class NodeCode : public wxTreeItemData {
 public:
  explicit NodeCode(int code) : code(code) {}
  int code;
};

// The tree's pictures, in the order of their indexes; a missing one stays
// blank.
std::unique_ptr<wxImageList> MakeImages() {
  static constexpr const char* kNames[kImageCount] = {
      "00-folder",  "01-folder-open", "02-update",  "03-waiting", "04-running", "05-idle",   "06-site",
      "07-site",    "08-site",        "09-site",    "10-site",    "11-site",    "12-site",   "13-site"};
  auto images = std::make_unique<wxImageList>(16, 16, true, kImageCount);
  for (const char* name : kNames) {
    wxImage image = LoadPicture(FindProgramFile(std::string("image\\search\\tree\\") + name + ".png"));
    images->Add(wxBitmap(image.IsOk() ? image : BlankPicture(16)));
  }
  return images;
}

}  // namespace

// The tree's listener on the plug-in forms' events.
class CLISearchFolderView::EventSink final : public CComObjectRoot<_IOnlineSearchEvents> {
 public:
  explicit EventSink(CLISearchFolderView* tree) : tree_(tree) {}
  void Forget() { tree_ = nullptr; }
  HRESULT DoSearch(std::int32_t code, std::int32_t param) override {
    if (tree_) tree_->OnDoSearch(code, param);
    return S_OK;
  }
  HRESULT DoFinish(std::int32_t kind, IUnknown* task) override {
    if (tree_) tree_->OnDoFinish(kind, task);
    return S_OK;
  }

 private:
  CLISearchFolderView* tree_;
};

CLISearchFolderView::CLISearchFolderView(wxWindow* parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_NONE),
      sink_(MakeComObject<EventSink>(this)),
      messages_(this, WindowNumbers::LISearchFolderView,
                [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  OnCreate();
}

CLISearchFolderView::~CLISearchFolderView() {
  databaseToken_.Remove();
  UnadviseAll();
  sink_->Forget();
}

void CLISearchFolderView::OnCreate() {
  images_ = MakeImages();
  SetImageList(images_.get());
  std::map<int, wxTreeItemId> made;
  for (const SearchNodes::Node& node : SearchNodes::kFixedNodes) {
    const wxString text = wxString::FromUTF8(node.text);
    const wxTreeItemId item = node.parentCode < 0
                                  ? AddRoot(text, node.image, node.image, new NodeCode(node.code))
                                  : AppendItem(made.at(node.parentCode), text, node.image, node.image,
                                               new NodeCode(node.code));
    made[node.code] = item;
    if (node.code >= SearchNodes::kFirstTaskCode) taskNodes_[item.GetID()] = {node.code, 0};
  }
  Bind(wxEVT_LEFT_DOWN, &CLISearchFolderView::OnNMClick, this);
  Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CLISearchFolderView::OnNMRClick, this);
  Bind(wxEVT_TREE_SEL_CHANGED, &CLISearchFolderView::OnTvnSelChanged, this);
  Bind(wxEVT_TREE_ITEM_EXPANDED, &CLISearchFolderView::OnTvnItemexpanded, this);
  Bind(wxEVT_TREE_ITEM_COLLAPSED, &CLISearchFolderView::OnTvnItemexpanded, this);
  Bind(wxEVT_TREE_ITEM_EXPANDING, &CLISearchFolderView::OnTvnItemexpanding, this);
  Bind(wxEVT_DESTROY, &CLISearchFolderView::OnDestroy, this);
  for (int code : {SearchNodes::kRoot, SearchNodes::kOnline, SearchNodes::kBrowser}) Expand(made.at(code));
  SelectItem(made.at(3));
  CSysManager* manager = GetSysManager();
  databaseToken_ = ListenerToken(
      manager, manager->AddListener(kDatabaseOpened, this, &CLISearchFolderView::OnDatabaseOpened), kDatabaseOpened);
  // The online-search page may exist already: it then attaches itself.
  SendMessage(GetRegisteredWindow(WindowNumbers::LISearchMainWnd), WM_SEARCH_WND_CREATED, 0, 0);
}

int CLISearchFolderView::CodeOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  const auto* data = item.IsOk() ? dynamic_cast<NodeCode*>(tree.GetItemData(item)) : nullptr;
  return data ? data->code : -1;
}

wxTreeItemId CLISearchFolderView::FindItemByData(int code, wxTreeItemId start) const {
  if (!start.IsOk()) start = GetRootItem();
  if (!start.IsOk()) return {};
  if (CodeOf(start) == code) return start;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(start, cookie); child.IsOk(); child = GetNextChild(start, cookie))
    if (const wxTreeItemId found = FindItemByData(code, child); found.IsOk()) return found;
  return {};
}

wxRect CLISearchFolderView::GetBrowserPubMedRect() const {
  wxRect rect;
  const wxTreeItemId item = FindItemByData(SearchNodes::kBrowserPubMed);
  if (!item.IsOk() || !GetBoundingRect(item, rect, true)) rect = wxRect();
  return wxRect(ClientToScreen(rect.GetPosition()), rect.GetSize());
}

wxTreeItemId CLISearchFolderView::AppendCodedItem(const wxTreeItemId& parent, const wxString& text, int image,
                                                  int code) {
  return AppendItem(parent, text, image, image, new NodeCode(code));
}

LRESULT CLISearchFolderView::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND) return hooks_.command ? hooks_.command(static_cast<int>(wParam)) : 0;
  if (message == WM_UPDATE_COMMAND_UI) return hooks_.commandState ? hooks_.commandState(static_cast<int>(wParam)) : 0;
  if (message == WM_SEARCH_WND_CREATED && wParam) AttachSearchWindow(reinterpret_cast<CLISearchMainWnd*>(wParam));
  return 0;
}

void CLISearchFolderView::AttachSearchWindow(CLISearchMainWnd* window) {
  UnadviseAll();
  searchWindow_ = window;
  const std::array<CComPtr<IOnlineSearch>, 8> sources = window->GetEventSources();
  for (std::size_t at = 0; at < sources.size(); ++at) {
    auto& [search, cookie] = sources_[at];
    search = sources[at];
    cookie = 0;
    if (search && FAILED(search->Advise(sink_.Get(), &cookie))) cookie = 0;
  }
}

void CLISearchFolderView::UnadviseAll() {
  for (auto& [search, cookie] : sources_) {
    if (search && cookie) search->Unadvise(cookie);
    cookie = 0;
  }
}

void CLISearchFolderView::OnDoSearch(std::int32_t code, std::int32_t param) {
  if (searchWindow_) searchWindow_->ExecSearch(code, param);
}

void CLISearchFolderView::OnDoFinish(std::int32_t kind, IUnknown* task) {
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    if (hooks_.doFinish) hooks_.doFinish(kind, task);
  });
}

void CLISearchFolderView::OnDatabaseOpened(IUserTable* database) {
  try {
    if (hooks_.databaseOpened) hooks_.databaseOpened(database);
    SendMessage(GetRegisteredWindow(WindowNumbers::LISearchMainWnd), WM_RESET_SEARCH_PAGES, 0, 0);
  } catch (...) {
    // A switch goes on whatever the search pages make of it.
  }
}

void CLISearchFolderView::OnNMClick(wxMouseEvent& event) {
  event.Skip();
  int flags = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), flags);
  if (!item.IsOk() || !(flags & wxTREE_HITTEST_ONITEM)) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    const int code = CodeOf(item);
    if (const char* key = SearchNodes::UsageKeyOf(code)) CUseHabit::Instance().RecordUse(key);
    const bool browser = code >= SearchNodes::kBrowserPubMed && code <= SearchNodes::kBrowserPubMed + 3;
    if (code >= 0 && code < SearchNodes::kFirstTaskCode && !browser) {
      if (IMainFrameServices* frame = GetMainFrameServices()) frame->HideSearchTreeTip();
    }
    if (browser) {
      if (searchWindow_) searchWindow_->OpenBrowserSearch(code, "");
      MarkTipClicked("Browse");
    }
  });
}

void CLISearchFolderView::OnNMRClick(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk() || CodeOf(item) < SearchNodes::kFirstTaskCode || !hooks_.rightClick) return;
  SelectItem(item);
  hooks_.rightClick(item, event.GetPoint());
}

void CLISearchFolderView::OnTvnSelChanged(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk()) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    const int code = CodeOf(item);
    SendMessage(GetRegisteredWindow(WindowNumbers::LISearchMainWnd), WM_ACTIVATE_PAGE, static_cast<WPARAM>(code), 0);
    if (code >= SearchNodes::kFirstTaskCode && hooks_.selected) hooks_.selected(item, code);
  });
}

void CLISearchFolderView::OnTvnItemexpanded(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  const int code = CodeOf(item);
  if (!item.IsOk() || code >= SearchNodes::kFirstTaskCode || item == GetRootItem()) return;
  const int image = event.GetEventType() == wxEVT_TREE_ITEM_EXPANDED ? kOpenFolder : kClosedFolder;
  SetItemImage(item, image, wxTreeItemIcon_Normal);
  SetItemImage(item, image, wxTreeItemIcon_Selected);
}

void CLISearchFolderView::OnTvnItemexpanding(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (CodeOf(item) < SearchNodes::kFirstTaskCode || !hooks_.expanding) return;
  CatchAtSite(CATCH_SITE(this), [&] { hooks_.expanding(item); });
}

void CLISearchFolderView::OnDestroy(wxWindowDestroyEvent& event) {
  event.Skip();
  if (event.GetEventObject() != this) return;
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { UnadviseAll(); });
}
