#pragma once
// CJournalFirstFolderView: the journal page's left pane (window 21), the
// tree of "我的收藏" (the user's bookmarked journals) and "期刊列表" (every
// journal of the journal service in its subject branches). It is built once,
// just after the page is first shown, from "JournalList.xml" in the program
// folder, fetched from the service when that file is missing or malformed.
// A click on a journal shows its newest articles on the article page
// (window 27); each journal is fetched once for the life of the view, the
// last kMaxCachedJournals kept. While a journal's list is on its way, and
// when it fails, the article page says so under that journal's name: it
// never keeps another journal's articles. A list of journals that fails or
// holds none changes nothing (the bookmarks) and is asked for again when
// the page is next shown; meanwhile "我的收藏" shows the stored bookmarks.
// A bookmarked journal the list lacks stays bookmarked and is shown as
// missing, and such a list is not kept in "JournalList.xml".
//
// The kept list ages: one older than kListMaxAge is shown at once and asked
// for again, so that a list the service answered only in part, or journals
// it added since, do not stay out of the tree for good. A fresh list that
// holds every bookmark replaces it and the tree; when it no longer lists
// journals the kept one had, the article page says which. A refresh that
// fails keeps the kept list, and the next start asks again.
//
// Requests run on worker threads: a click starts one and the page shows the
// journal when its reply arrives, unless the user clicked another journal
// meanwhile, which stops the older request.
//
// Each journal carries its bookmark mark as the item's state picture: a
// star when it is bookmarked, an outline while the cursor is on its row,
// none otherwise; a click on it bookmarks the journal or removes the
// bookmark, and shows the journal. Command 1335 opens the bookmark dialog.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <wx/timer.h>
#include <wx/treectrl.h>

#include "Folivex/onlinesearch/journal/JournalList.h"
#include "Platform/MessageWindow.h"
#include "SRC/Download.h"

class CJournalFirstFolderView : public wxTreeCtrl {
 public:
  static constexpr int kControlId = 1056;
  // Article lists kept at most; the oldest goes first.
  static constexpr std::size_t kMaxCachedJournals = 50;
  // The item states of a journal: its mark.
  enum Mark { kMarkBookmarked = 0, kMarkOffered = 1, kMarkNone = 2 };
  // After the name of a bookmarked journal that the list does not hold.
  static constexpr const char* kMissingJournalSuffix = "（列表中没有）";
  // The service changes its list seldom: a day-old list is asked for again
  // on the first showing of the page, one request a day.
  static constexpr std::chrono::hours kListMaxAge{24};

  explicit CJournalFirstFolderView(wxWindow* parent, wxWindowID id = kControlId);
  ~CJournalFirstFolderView() override;

  // Shows the journal's articles, fetching them first when they are not
  // there yet.
  void ShowJournal(std::int32_t journalId);
  // Builds "我的收藏" again from "userconfig.xml".
  void LoadBookmarks();

  bool IsBuilt() const { return built_; }
  wxTreeItemId GetBookmarkBranch() const { return bookmarkBranch_; }
  wxTreeItemId GetJournalItem(std::int32_t journalId) const;
  const std::vector<std::int32_t>& GetBookmarkedIds() const { return bookmarkedIds_; }
  // The journal item data of an item; 0 for a branch.
  std::int32_t GetJournalId(const wxTreeItemId& item) const;
  // Bookmarks the journal or removes its bookmark, and shows it: what a
  // click on its mark does.
  void ToggleBookmark(const wxTreeItemId& item);
  // Requests whose replies have not been handled yet (shown or dropped).
  int RepliesOutstanding() const { return outstanding_; }

 private:

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnBuildTimer(wxTimerEvent& event);
  void BuildTree();
  // `showFirstBookmark`: the page turns to the first bookmark (the first
  // build); a refreshed list keeps the journal the page shows.
  void FillTree(const JournalList& list, bool showFirstBookmark = true);
  // A service's answer on the user-interface thread: the bytes, or why
  // there are none.
  struct Reply {
    std::optional<std::string> bytes;
    std::string error;
  };
  void OnListArrived(Reply reply);
  void OnRefreshArrived(const Reply& reply, std::optional<JournalList> list);
  void OnSelectionChanged(wxTreeEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void SetHovered(const wxTreeItemId& item);
  void SetJournalLook(const wxTreeItemId& item, bool bookmarked);
  void FetchJournalArticles(std::int32_t journalId);
  void OnArticlesArrived(std::int32_t journalId, int generation, Reply reply);
  // True when the article page shows the list.
  bool HandOver(const std::string& articles);
  void ShowNotice(const std::string& text);
  void RememberArticles(std::int32_t journalId, const std::string& articles);
  std::string JournalName(std::int32_t journalId) const;
  void OpenBookmarkSettings();
  std::filesystem::path UserConfigPath() const;
  // Runs `work` on a worker; `done` runs on the user-interface thread
  // afterwards while the view lives.
  void StartWorker(DownloadStopFlag stop, std::function<Reply()> work, std::function<void(Reply)> done);

  wxTimer buildTimer_;
  bool built_ = false;
  bool listPending_ = false;
  // The tree shows the kept list while a fresh one is on its way.
  bool refreshing_ = false;
  JournalList journals_;
  std::vector<std::int32_t> bookmarkedIds_;
  std::map<std::int32_t, std::string> bookmarkNames_;
  std::map<std::int32_t, std::string> articleCache_;
  std::deque<std::int32_t> cacheOrder_;  // oldest first
  wxTreeItemId bookmarkBranch_;
  wxTreeItemId listBranch_;
  std::map<std::int32_t, wxTreeItemId> journalItems_;
  wxTreeItemId hovered_;

  // The journal whose articles are on their way, and the stop flag of that
  // request.
  std::int32_t pendingJournal_ = 0;
  int generation_ = 0;
  DownloadStopFlag pendingStop_;
  // Set when the view goes: replies that arrive later are dropped.
  std::shared_ptr<std::atomic<bool>> alive_;
  std::vector<DownloadStopFlag> stops_;
  std::vector<std::thread> workers_;
  int outstanding_ = 0;
  Platform::MessageWindow messages_;
};
