#include "Folivex/onlinesearch/journal/JournalFirstFolderView.h"


#include <wx/app.h>
#include <wx/settings.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/journal/JournalBookmarks.h"
#include "Folivex/onlinesearch/journal/JournalImages.h"
#include "Folivex/onlinesearch/journal/JournalMessages.h"
#include "Folivex/onlinesearch/journal/JournalService.h"
#include "Folivex/onlinesearch/journal/JournalSetDlg.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/UserFolders.h"
#include "SRC/TraceLog.h"
#include "SRC/XmlHelper.h"

namespace {

constexpr int kBuildTimerId = 1;

// The article pane while the list of journals is fetched, and after.
constexpr char kListWaitText[] = "正在获取期刊列表，请稍候……";
constexpr char kListArrivedText[] = "期刊列表已获取，请在左侧选择期刊。";

// Images of the items (normal, selected).
constexpr int kBranchImage = 0;
constexpr int kBranchOpenImage = 1;
constexpr int kJournalImage = 2;
constexpr int kJournalSelectedImage = 3;
constexpr int kBookmarkBranchImage = 4;
constexpr int kBookmarkBranchOpenImage = 5;
constexpr int kBookmarkedImage = 6;
constexpr int kBookmarkedSelectedImage = 7;

class JournalItemData : public wxTreeItemData {
 public:
  explicit JournalItemData(std::int32_t id) : id_(id) {}
  std::int32_t Id() const { return id_; }

 private:
  std::int32_t id_;
};


// True when the kept list is older than the view's kListMaxAge, or its
// time cannot be read.
bool IsListOld(const std::filesystem::path& path) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  return error || std::filesystem::file_time_type::clock::now() - written > CJournalFirstFolderView::kListMaxAge;
}

}  // namespace

CJournalFirstFolderView::CJournalFirstFolderView(wxWindow* parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_NONE),
      buildTimer_(this, kBuildTimerId),
      alive_(std::make_shared<std::atomic<bool>>(true)),
      messages_(this, WindowNumbers::JournalFirstFolderView,
                [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  Hide();
  AssignImageList(CreateJournalTreeImages());
  AssignStateImageList(CreateJournalMarkImages());
  AddRoot("");
  Bind(wxEVT_TIMER, &CJournalFirstFolderView::OnBuildTimer, this, kBuildTimerId);
  Bind(wxEVT_TREE_SEL_CHANGED, &CJournalFirstFolderView::OnSelectionChanged, this);
  Bind(wxEVT_LEFT_DOWN, &CJournalFirstFolderView::OnLeftDown, this);
  Bind(wxEVT_MOTION, &CJournalFirstFolderView::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &CJournalFirstFolderView::OnLeave, this);
  // The state picture is the bookmark mark: the tree must not turn it into
  // a check box of its own.
  Bind(wxEVT_TREE_STATE_IMAGE_CLICK, [](wxTreeEvent& event) { event.Veto(); });
  Bind(wxEVT_SET_FOCUS, [](wxFocusEvent& event) {
    CommandRouting::NoteActiveView(WindowNumbers::JournalFirstFolderView);
    event.Skip();
  });
}

CJournalFirstFolderView::~CJournalFirstFolderView() {
  *alive_ = false;
  for (const DownloadStopFlag& stop : stops_) *stop = true;
  for (std::thread& worker : workers_) worker.join();
}

LRESULT CJournalFirstFolderView::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_ACTIVATE_PAGE) {
    buildTimer_.StartOnce(50);
    return 0;
  }
  if (message == WM_COMMAND && static_cast<int>(wParam) == kBookmarkSettingsCommand) {
    OpenBookmarkSettings();
    return 1;
  }
  return 0;
}

std::filesystem::path CJournalFirstFolderView::UserConfigPath() const {
  return Platform::SettingsPath("userconfig.xml");
}

void CJournalFirstFolderView::StartWorker(DownloadStopFlag stop, std::function<Reply()> work,
                                          std::function<void(Reply)> done) {
  stops_.push_back(std::move(stop));
  ++outstanding_;
  workers_.emplace_back([this, alive = alive_, work = std::move(work), done = std::move(done)]() mutable {
    Reply reply = work();
    if (!*alive || !wxTheApp) return;
    wxTheApp->CallAfter([this, alive, done = std::move(done), reply = std::move(reply)]() mutable {
      if (!*alive) return;
      --outstanding_;
      done(std::move(reply));
    });
  });
}

void CJournalFirstFolderView::OnBuildTimer(wxTimerEvent&) {
  if (built_) return;
  built_ = true;
  BuildTree();
}

void CJournalFirstFolderView::BuildTree() {
  const std::filesystem::path listPath = Platform::CachePath("JournalList.xml");
  if (std::optional<JournalList> list = ReadJournalListFile(listPath)) {
    FillTree(*list);
    if (!IsListOld(listPath)) return;
    refreshing_ = true;
  }
  if (listPending_) return;
  listPending_ = true;
  // The service may take its time: the pane says what is going on until
  // the list comes or fails (a refresh shows the kept list meanwhile).
  if (!refreshing_) ShowNotice(kListWaitText);
  auto stop = std::make_shared<std::atomic<bool>>(false);
  StartWorker(
      stop,
      [stop] {
        CJournalService service(stop);
        std::optional<std::string> bytes = service.FetchJournalList();
        return Reply{std::move(bytes), service.LastError()};
      },
      [this](Reply reply) { OnListArrived(std::move(reply)); });
}

void CJournalFirstFolderView::OnListArrived(Reply reply) {
  listPending_ = false;
  std::optional<JournalList> list;
  if (reply.bytes) list = ReadJournalList(*reply.bytes);
  if (refreshing_) {
    refreshing_ = false;
    OnRefreshArrived(reply, std::move(list));
    return;
  }
  if (!list) {
    // What the bookmarks hold stays and "我的收藏" shows them; the next
    // showing of the page asks again.
    built_ = false;
    if (reply.bytes) TRACE_LOG(TraceLevel::Warning, "期刊服务返回的不是期刊列表，没有保存");
    if (!bookmarkBranch_) {
      DeleteChildren(GetRootItem());
      bookmarkBranch_ = AppendItem(GetRootItem(), "我的收藏", kBookmarkBranchImage, kBookmarkBranchImage,
                                   new JournalItemData(0));
    }
    LoadBookmarks();
    ShowNotice("无法获取期刊列表：" + (reply.bytes ? std::string("期刊服务返回的不是期刊列表") : reply.error) +
               "。下次打开本页时将重新获取。");
    return;
  }
  // A list that lacks bookmarked journals (a partial answer, or journals
  // the service no longer offers) is shown but not kept: the next start
  // asks again.
  CJournalBookmarks bookmarks(UserConfigPath());
  if (bookmarks.Load() && bookmarks.MissingFrom(*list))
    TRACE_LOG(TraceLevel::Warning, "期刊列表中缺少收藏的期刊，没有保存");
  else if (!WriteXmlFile(Platform::CachePath("JournalList.xml"), *reply.bytes))
    TRACE_LOG(TraceLevel::Warning, "无法保存期刊列表 %s", Platform::CachePath("JournalList.xml").c_str());
  FillTree(*list);
  // Without a bookmark no journal follows: the wait's end is said.
  if (bookmarkedIds_.empty()) ShowNotice(kListArrivedText);
}

void CJournalFirstFolderView::OnRefreshArrived(const Reply& reply, std::optional<JournalList> list) {
  const std::filesystem::path listPath = Platform::CachePath("JournalList.xml");
  if (!list) {
    TRACE_LOG(TraceLevel::Warning, "期刊列表没有更新：%s，仍使用保存的列表",
              reply.bytes ? "期刊服务返回的不是期刊列表" : reply.error.c_str());
    return;
  }
  CJournalBookmarks bookmarks(UserConfigPath());
  if (bookmarks.Load() && bookmarks.MissingFrom(*list)) {
    TRACE_LOG(TraceLevel::Warning, "新的期刊列表中缺少收藏的期刊，仍使用保存的列表");
    return;
  }
  if (!WriteXmlFile(listPath, *reply.bytes))
    TRACE_LOG(TraceLevel::Warning, "无法保存期刊列表 %s", listPath.c_str());
  const std::vector<JournalEntry> dropped = JournalsDropped(journals_, *list);
  if (!SameJournalList(journals_, *list)) {
    const std::int32_t selected = GetSelection() ? GetJournalId(GetSelection()) : 0;
    const bool inBookmarks = GetSelection() && GetItemParent(GetSelection()) == bookmarkBranch_;
    FillTree(*list, false);
    if (selected != 0) {
      wxTreeItemId item = inBookmarks ? wxTreeItemId() : GetJournalItem(selected);
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = GetFirstChild(bookmarkBranch_, cookie); inBookmarks && child;
           child = GetNextChild(bookmarkBranch_, cookie))
        if (GetJournalId(child) == selected) item = child;
      if (item) SelectItem(item);
    }
  }
  if (dropped.empty()) return;
  // Said, not kept quiet: these journals leave the tree with this list.
  std::string names;
  constexpr std::size_t kNamed = 5;
  for (std::size_t i = 0; i < dropped.size() && i < kNamed; ++i) names += (i ? "、" : "") + dropped[i].name;
  if (dropped.size() > kNamed) names += "等";
  TRACE_LOG(TraceLevel::Info, "期刊列表已更新，期刊服务不再提供%zu种期刊：%s", dropped.size(), names.c_str());
  ShowNotice("期刊列表已更新，期刊服务不再提供" + std::to_string(dropped.size()) + "种期刊：" + names + "。");
}

void CJournalFirstFolderView::FillTree(const JournalList& list, bool showFirstBookmark) {
  DeleteChildren(GetRootItem());
  journals_ = list;
  journalItems_.clear();
  bookmarkedIds_.clear();
  hovered_ = wxTreeItemId();
  bookmarkBranch_ = AppendItem(GetRootItem(), "我的收藏", kBookmarkBranchImage, kBookmarkBranchImage,
                               new JournalItemData(0));
  listBranch_ = AppendItem(GetRootItem(), "期刊列表", kBranchImage, kBranchImage, new JournalItemData(0));
  wxTreeItemId firstBranch;
  for (const JournalBranch& branch : journals_) {
    const wxTreeItemId branchItem =
        AppendItem(listBranch_, wxString::FromUTF8(branch.name), kBranchImage, kBranchImage, new JournalItemData(0));
    if (!firstBranch) firstBranch = branchItem;
    for (const JournalEntry& journal : branch.journals) {
      const wxTreeItemId item = AppendItem(branchItem, wxString::FromUTF8(journal.name), kJournalImage,
                                           kJournalSelectedImage, new JournalItemData(journal.id));
      SetItemState(item, kMarkNone);
      journalItems_.emplace(journal.id, item);
    }
  }

  LoadBookmarks();
  if (showFirstBookmark && !bookmarkedIds_.empty()) {
    wxTreeItemIdValue cookie;
    SelectItem(GetFirstChild(bookmarkBranch_, cookie));
    ShowJournal(bookmarkedIds_.front());
  }
  Expand(listBranch_);
  if (firstBranch) Expand(firstBranch);
  ScrollTo(bookmarkBranch_);
}

void CJournalFirstFolderView::SetJournalLook(const wxTreeItemId& item, bool bookmarked) {
  SetItemImage(item, bookmarked ? kBookmarkedImage : kJournalImage, wxTreeItemIcon_Normal);
  SetItemImage(item, bookmarked ? kBookmarkedSelectedImage : kJournalSelectedImage, wxTreeItemIcon_Selected);
  SetItemState(item, bookmarked ? kMarkBookmarked : (item == hovered_ ? kMarkOffered : kMarkNone));
}

void CJournalFirstFolderView::LoadBookmarks() {
  if (!bookmarkBranch_) return;
  CJournalBookmarks bookmarks(UserConfigPath());
  bookmarks.Load();
  DeleteChildren(bookmarkBranch_);
  for (std::int32_t id : bookmarkedIds_)
    if (const auto found = journalItems_.find(id); found != journalItems_.end()) SetJournalLook(found->second, false);
  bookmarkedIds_.clear();
  bookmarkNames_.clear();
  // Without a list nothing is known to be missing.
  const bool listed = HoldsJournals(journals_);
  for (const JournalBookmark& bookmark : bookmarks.Items()) {
    const auto found = journalItems_.find(bookmark.id);
    const bool missing = listed && found == journalItems_.end();
    const wxTreeItemId entry =
        AppendItem(bookmarkBranch_, wxString::FromUTF8(bookmark.name + (missing ? kMissingJournalSuffix : "")),
                   kBookmarkedImage, kBookmarkedSelectedImage, new JournalItemData(bookmark.id));
    SetItemState(entry, kMarkBookmarked);
    if (missing) SetItemTextColour(entry, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    bookmarkedIds_.push_back(bookmark.id);
    bookmarkNames_.emplace(bookmark.id, bookmark.name);
    if (found != journalItems_.end()) SetJournalLook(found->second, true);
  }
  Expand(bookmarkBranch_);
}

wxTreeItemId CJournalFirstFolderView::GetJournalItem(std::int32_t journalId) const {
  const auto found = journalItems_.find(journalId);
  return found == journalItems_.end() ? wxTreeItemId() : found->second;
}

std::int32_t CJournalFirstFolderView::GetJournalId(const wxTreeItemId& item) const {
  const auto* data = item ? static_cast<const JournalItemData*>(GetItemData(item)) : nullptr;
  return data ? data->Id() : 0;
}

void CJournalFirstFolderView::OnSelectionChanged(wxTreeEvent& event) {
  const wxTreeItemId now = event.GetItem();
  const wxTreeItemId before = event.GetOldItem();
  if (now) {
    const int image = GetItemImage(now);
    if (image == kBranchImage) SetItemImage(now, kBranchOpenImage);
    if (image == kBookmarkBranchImage) SetItemImage(now, kBookmarkBranchOpenImage);
  }
  if (before) {
    const int image = GetItemImage(before);
    if (image == kBranchOpenImage) SetItemImage(before, kBranchImage);
    if (image == kBookmarkBranchOpenImage) SetItemImage(before, kBookmarkBranchImage);
  }
  event.Skip();
}

void CJournalFirstFolderView::OnLeftDown(wxMouseEvent& event) {
  int flags = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), flags);
  event.Skip();
  if (!item || (flags & wxTREE_HITTEST_ONITEMBUTTON)) return;
  const std::int32_t id = GetJournalId(item);
  if (id == 0) return;
  if (flags & wxTREE_HITTEST_ONITEMSTATEICON) {
    CallAfter([this, item] { ToggleBookmark(item); });
    return;
  }
  if (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMRIGHT))
    CallAfter([this, id] { ShowJournal(id); });
}

void CJournalFirstFolderView::ToggleBookmark(const wxTreeItemId& item) {
  const std::int32_t id = GetJournalId(item);
  if (id == 0) return;
  CJournalBookmarks bookmarks(UserConfigPath());
  const bool loaded = bookmarks.Load();
  if (!loaded || !bookmarks.Toggle(id, GetItemText(item).utf8_string())) {
    ShowMessageBox("", "无法保存文件“" + bookmarks.Path().string() + "”，收藏没有改变。", "", this, kCaptionNotice,
                   MB_OK | MB_ICONWARNING);
  } else {
    LoadBookmarks();
    Refresh();
  }
  ShowJournal(id);
}

void CJournalFirstFolderView::SetHovered(const wxTreeItemId& item) {
  if (item == hovered_) return;
  const wxTreeItemId before = hovered_;
  hovered_ = item;
  for (const wxTreeItemId& changed : {before, item}) {
    const std::int32_t id = GetJournalId(changed);
    if (id == 0 || GetItemState(changed) == kMarkBookmarked) continue;
    SetItemState(changed, changed == hovered_ ? kMarkOffered : kMarkNone);
  }
}

void CJournalFirstFolderView::OnMotion(wxMouseEvent& event) {
  int flags = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), flags);
  const bool onJournal =
      item && GetJournalId(item) != 0 &&
      (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMSTATEICON));
  SetCursor(onJournal ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
  SetHovered(item && GetJournalId(item) != 0 ? item : wxTreeItemId());
  event.Skip();
}

void CJournalFirstFolderView::OnLeave(wxMouseEvent& event) {
  SetHovered(wxTreeItemId());
  event.Skip();
}

void CJournalFirstFolderView::ShowJournal(std::int32_t journalId) {
  if (journalId == 0) return;
  if (const auto cached = articleCache_.find(journalId); cached != articleCache_.end()) {
    // A newer choice makes an older request pointless.
    if (pendingStop_ && pendingJournal_ != journalId) *pendingStop_ = true;
    pendingJournal_ = 0;
    ++generation_;
    HandOver(cached->second);
    return;
  }
  if (pendingJournal_ == journalId) return;
  FetchJournalArticles(journalId);
}

void CJournalFirstFolderView::FetchJournalArticles(std::int32_t journalId) {
  if (pendingStop_) *pendingStop_ = true;
  pendingStop_ = std::make_shared<std::atomic<bool>>(false);
  pendingJournal_ = journalId;
  const int generation = ++generation_;
  // The page must not show the journal before under this one's name.
  ShowNotice("正在获取“" + JournalName(journalId) + "”的最新文章，请稍候……");
  StartWorker(
      pendingStop_,
      [stop = pendingStop_, journalId] {
        CJournalService service(stop);
        std::optional<std::string> bytes = service.FetchJournalArticles(journalId);
        return Reply{std::move(bytes), service.LastError()};
      },
      [this, journalId, generation](Reply reply) { OnArticlesArrived(journalId, generation, std::move(reply)); });
}

void CJournalFirstFolderView::OnArticlesArrived(std::int32_t journalId, int generation, Reply reply) {
  if (generation != generation_) return;
  pendingJournal_ = 0;
  pendingStop_ = nullptr;
  // A failed request is not kept: the next click asks again.
  if (!reply.bytes || reply.bytes->empty()) {
    ShowNotice("无法获取“" + JournalName(journalId) + "”的文章列表：" +
               (reply.bytes ? std::string("期刊服务没有返回文章") : reply.error) + "。");
    return;
  }
  if (HandOver(*reply.bytes)) RememberArticles(journalId, *reply.bytes);
}

void CJournalFirstFolderView::RememberArticles(std::int32_t journalId, const std::string& articles) {
  if (articleCache_.insert_or_assign(journalId, articles).second) cacheOrder_.push_back(journalId);
  while (cacheOrder_.size() > kMaxCachedJournals) {
    articleCache_.erase(cacheOrder_.front());
    cacheOrder_.pop_front();
  }
}

std::string CJournalFirstFolderView::JournalName(std::int32_t journalId) const {
  if (const JournalEntry* journal = FindJournal(journals_, journalId)) return journal->name;
  if (const auto bookmark = bookmarkNames_.find(journalId); bookmark != bookmarkNames_.end()) return bookmark->second;
  return std::to_string(journalId);
}

bool CJournalFirstFolderView::HandOver(const std::string& articles) {
  return SendMessage(GetRegisteredWindow(WindowNumbers::JourFirstDlg), WM_JOURNAL_RELOAD, 0,
                     reinterpret_cast<LPARAM>(&articles)) == 1;
}

void CJournalFirstFolderView::ShowNotice(const std::string& text) {
  SendMessage(GetRegisteredWindow(WindowNumbers::JourFirstDlg), WM_JOURNAL_NOTICE, 0, reinterpret_cast<LPARAM>(&text));
}

void CJournalFirstFolderView::OpenBookmarkSettings() {
  CJournalSetDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  if (dialog.ShowModal() == wxID_OK) LoadBookmarks();
}
