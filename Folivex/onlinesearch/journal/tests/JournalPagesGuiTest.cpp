// The journal pages as the main window lays them out (the journal tree on
// the left, the article page on the right) against a journal service on
// 127.0.0.1, over a database of their own for the import.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include "FolIO/ICollections.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "Folivex/onlinesearch/journal/JourFirstDlg.h"
#include "Folivex/onlinesearch/journal/JournalBookmarks.h"
#include "Folivex/onlinesearch/journal/JournalFirstFolderView.h"
#include "Folivex/onlinesearch/journal/JournalMessages.h"
#include "Folivex/onlinesearch/journal/JournalService.h"
#include "Folivex/onlinesearch/journal/JournalSetDlg.h"
#include "Folivex/onlinesearch/journal/PageFunctions.h"
#include "Folivex/onlinesearch/tests/FakeJournalService.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/WebProtocolFilter.h"
#include "Folivex/recordview/pages/XsltFileCache.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ExternalOpener.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/MessageWindow.h"
#include "SRC/CatchSite.h"
#include "SRC/DHTMLCtrl.h"
#include "SRC/DownloadErrorText.h"
#include "SRC/XmlDocument.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WebViewScript.h"

namespace {

using namespace std::chrono_literals;
using Folivex::Test::FakeJournalService;
using Folivex::Test::OnModal;

// Takes the place of the system's opener: it notes each target and reports success, so a test can
// compare what would have been opened without starting a browser.
class RecordingLauncher : public IExternalLauncher {
 public:
  bool OpenAddress(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  bool OpenFile(const std::filesystem::path& path) override {
    opened.push_back(path.string());
    return true;
  }
  std::vector<std::string> opened;
};

// Gives each test a fresh service, a home folder with its own userconfig.xml and the two panes
// side by side. Requests are counted by the service, while files in home outlive a closed page;
// that is how a test plays a second start of the program, by closing the page and opening it
// again.
class JournalPages : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    InstallImportManage();
    // One registration serves the whole process, so the filter is a function static that outlives
    // the single test, and it registers only while it is not registered yet.
    static CWebProtocolFilter scheme;
    if (!scheme.IsRegistered()) {
      ASSERT_EQ(scheme.Register("folivex"), S_OK);
    }
    SetXsltFolder(Folivex::Test::BuildProgramFolder() / "Xslt");
    CXsltFileCache::Free();
    service.emplace(home);
    // An empty SETUP means that a test starts without bookmarks unless it writes this file again
    // before opening the page.
    home.WriteFile("userconfig.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><userconfig><SETUP/></userconfig>");
  }
  void TearDown() override {
    // The windows go first, while the service and the database they work with still exist.
    CloseJournalPage();
    service.reset();
    CXsltFileCache::Free();
    LibraryViewsFixture::TearDown();
  }

  void OpenJournalPage() {
    journalFrame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("期刊抢先读"), wxPoint(0, 0), wxSize(900, 600));
    auto* split = new wxSplitterWindow(journalFrame, wxID_ANY);
    journalTree = new CJournalFirstFolderView(split);
    articles = new CJourFirstDlg(split);
    journalTree->Show();
    articles->Show();
    split->SplitVertically(journalTree, articles, 240);
    journalFrame->Show();
    // Stands for the main window bringing the page to the front. Sending it again to an open page
    // makes the tree ask once more for a list that failed.
    SendMessage(Platform::MessageWindow::FromWindow(journalTree), WM_ACTIVATE_PAGE, 1, 0);
  }
  // May be called with no page open, so TearDown can call it after a test has closed the page
  // itself. The tree and the article pane are children of the frame and go with it: journalTree
  // and articles must not be used again until OpenJournalPage has set them.
  void CloseJournalPage() {
    if (!journalFrame) return;
    journalFrame->Destroy();
    journalFrame = nullptr;
    // Destroying a top-level window is put off until the event loop runs, so the loop is run here.
    Drain();
  }
  // Journal 11 stands for the whole list, so this fits only lists that contain it. The result is
  // false when the wait runs out.
  bool WaitForTree() {
    return DispatchUntil([&] { return journalTree->GetJournalItem(11).IsOk(); });
  }
  std::string DateText() const {
    return static_cast<wxStaticText*>(articles->FindWindow(CJourFirstDlg::kDateId))->GetLabel().utf8_string();
  }
  // Polls the visible text of the page, not its HTML. The check for document.body covers the
  // moments when a page is still loading and has no body yet.
  bool WaitForPage(const std::string& text) {
    return DispatchUntil([&] {
      return Folivex::Test::EvaluateInView(articles->GetView()->GetWebView(),
                                           "document.body ? document.body.innerText : ''")
                 .find(text) != std::string::npos;
    });
  }
  std::string PageScript(const std::string& script) {
    return Folivex::Test::EvaluateInView(articles->GetView()->GetWebView(), script);
  }
  // Returns -1 when the query fails, so that a failure cannot pass for an empty folder, which
  // gives 0.
  std::int32_t RecordsIn(std::int32_t folder) const {
    CComPtr<ILIRecordCollection> records;
    std::int32_t count = -1;
    if (SUCCEEDED(db->QueryRecords(std::to_string(folder), "", 0, &records)) && records) records->GetCount(&count);
    return count;
  }
  // Reads the file through a store of its own, so the result is what is on disk and not what the
  // tree remembers. A damaged file reads as no bookmarks.
  std::vector<JournalBookmark> StoredBookmarks() const {
    CJournalBookmarks bookmarks(home.Path() / "userconfig.xml");
    bookmarks.Load();
    return bookmarks.Items();
  }

  // Optional so that a test can replace the service in the middle, which starts its counters
  // afresh, or end it to play a server that is gone.
  std::optional<FakeJournalService> service;
  wxFrame* journalFrame = nullptr;
  CJournalFirstFolderView* journalTree = nullptr;
  CJourFirstDlg* articles = nullptr;
};

TEST_F(JournalPages, TheListIsFetchedOnceAndKept) {
  home.WriteFile("userconfig.xml",
                 "<userconfig><SETUP><JOUR><BOOKMARK><Jour id=\"21\" name=\"中华外科杂志\"/>"
                 "</BOOKMARK></JOUR></SETUP></userconfig>");
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  EXPECT_EQ(service->ListRequests(), 1);
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "JournalList.xml"));
  ASSERT_EQ(StoredBookmarks().size(), 1u);
  EXPECT_EQ(StoredBookmarks()[0].id, 21);
  // The false argument counts direct children only.
  EXPECT_EQ(journalTree->GetChildrenCount(journalTree->GetBookmarkBranch(), false), 1u);
  // The first bookmark is shown at once.
  EXPECT_TRUE(DispatchUntil([&] { return DateText() == "发布日期：2026-12-22"; }));
  EXPECT_TRUE(WaitForPage("21号刊文章1"));
  SaveScreenshot(journalFrame, "journal-page.png");

  CloseJournalPage();
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  // The second opening is served from JournalList.xml, so the count stays at 1.
  EXPECT_EQ(service->ListRequests(), 1);
}

// Only the user removes a bookmark. A list that lacks a bookmarked journal
// shows it as missing under "我的收藏" and is asked for again at the next
// start; bookmarks where earlier versions kept them are shown and moved;
// while the list fails, "我的收藏" shows the stored bookmarks.
TEST_F(JournalPages, BookmarksStayWhateverTheListSays) {
  // The tree marks a bookmark the list lacks by adding this suffix to its stored name.
  const std::string missing = std::string("停刊") + CJournalFirstFolderView::kMissingJournalSuffix;
  const struct {
    const char* label;
    std::string userconfig;
    std::string list;
    std::vector<std::string> shown;  // under "我的收藏"
    std::vector<std::int32_t> stored;
    bool kept;  // the list is not asked for again
  } cases[] = {
      {"a list without a bookmarked journal",
       "<userconfig><SETUP><JOUR><BOOKMARK><Jour id=\"99\" name=\"停刊\"/><Jour id=\"21\" name=\"中华外科杂志\"/>"
       "</BOOKMARK></JOUR></SETUP></userconfig>",
       FakeJournalService::DefaultList(), {missing, "中华外科杂志"}, {99, 21}, false},
      {"bookmarks of an earlier version",
       "<userconfig><JOUR><BOOKMARK><Jour id=\"12\" name=\"中国实用内科杂志\"/></BOOKMARK></JOUR><SETUP/></userconfig>",
       FakeJournalService::DefaultList(), {"中国实用内科杂志"}, {12}, true},
      {"a list that fails",
       "<userconfig><SETUP><JOUR><BOOKMARK><Jour id=\"11\" name=\"中华内科杂志\"/><Jour id=\"21\" name=\"中华外科杂志\"/>"
       "</BOOKMARK></JOUR></SETUP></userconfig>",
       "<html><body>维护中", {"中华内科杂志", "中华外科杂志"}, {11, 21}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CloseJournalPage();
    // A new service for each case, so the request counts 1 and 2 expected below start from zero.
    service.emplace(home);
    service->SetList(c.list);
    // Without this the list kept by the case before would be shown and the service might not be
    // asked.
    std::filesystem::remove(home.Path() / "JournalList.xml");
    home.WriteFile("userconfig.xml", c.userconfig);
    OpenJournalPage();
    // Reads the children of the bookmark branch anew at each poll. Before the branch exists the
    // result is empty, which matches none of the cases, so the wait goes on.
    const auto shown = [&] {
      std::vector<std::string> texts;
      const wxTreeItemId branch = journalTree->GetBookmarkBranch();
      if (!branch) return texts;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId item = journalTree->GetFirstChild(branch, cookie); item;
           item = journalTree->GetNextChild(branch, cookie))
        texts.push_back(journalTree->GetItemText(item).utf8_string());
      return texts;
    };
    EXPECT_TRUE(DispatchUntil([&] { return shown() == c.shown; })) << testing::PrintToString(shown());
    // The distance from the start of the array is the case's index and gives each screenshot its
    // own name.
    SaveScreenshot(journalFrame, "journal-bookmarks-" + std::to_string(&c - cases) + ".png");
    // Read before StoredBookmarks, which would move them itself.
    CXmlDocument config;
    ASSERT_TRUE(config.Load(home.Path() / "userconfig.xml"));
    EXPECT_FALSE(config.SelectElement("JOUR")) << "the old place is emptied";
    std::vector<std::int32_t> stored;
    for (const JournalBookmark& bookmark : StoredBookmarks()) stored.push_back(bookmark.id);
    EXPECT_EQ(stored, c.stored);

    // The next start.
    CloseJournalPage();
    OpenJournalPage();
    if (c.kept) {
      ASSERT_TRUE(WaitForTree());
      // The tree was filled without a new request, so the one of the first start is still the only
      // one.
      EXPECT_EQ(service->ListRequests(), 1);
    } else {
      // The second request reaches the service some time after the page opens, so it is waited for
      // rather than checked at once.
      EXPECT_TRUE(DispatchUntil([&] { return service->ListRequests() == 2; }));
    }
    // The branch must read the same after the second start, whether its list was kept or asked for
    // again.
    EXPECT_TRUE(DispatchUntil([&] { return shown() == c.shown; })) << testing::PrintToString(shown());
  }
}

// A kept list a day old is shown at once and asked for again: journals it
// lacked come into the tree, and those the service no longer lists are
// said on the article page. A refresh that fails keeps the kept list.
TEST_F(JournalPages, ADayOldListIsShownAtOnceAndAskedForAgain) {
  const std::filesystem::path kept = home.Path() / "JournalList.xml";
  // The age is taken from the file's write time, so setting that back 49 hours makes the list old
  // without waiting.
  const auto ageKeptList = [&] {
    std::filesystem::last_write_time(kept, std::filesystem::file_time_type::clock::now() - std::chrono::hours(49));
  };
  home.WriteFile("JournalList.xml",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?><JournalList><Branch name=\"内科学\">"
                 "<Jour id=\"11\" name=\"中华内科杂志\"/><Jour id=\"31\" name=\"停刊杂志\"/></Branch></JournalList>");
  ageKeptList();
  // Holding the answer back keeps the page in the state between the kept list and the fresh one
  // for as long as the checks need. Journal 31 is in the kept list alone, so finding it shows
  // where the tree came from.
  service->HoldList(true);
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree()) << "the kept list is shown while the service is asked";
  EXPECT_TRUE(journalTree->GetJournalItem(31).IsOk());
  EXPECT_TRUE(DispatchUntil([&] { return service->ListRequests() == 1; }));
  service->HoldList(false);
  // Journal 21 arriving and 31 leaving show that the fresh list replaces the kept one and is not
  // merged into it.
  ASSERT_TRUE(DispatchUntil([&] { return journalTree->GetJournalItem(21).IsOk(); }));
  EXPECT_FALSE(journalTree->GetJournalItem(31).IsOk());
  EXPECT_TRUE(WaitForPage("期刊列表已更新，期刊服务不再提供1种期刊：停刊杂志。"));
  SaveScreenshot(journalFrame, "journal-list-refreshed.png");
  // The fresh list is kept: the next start does not ask.
  CloseJournalPage();
  OpenJournalPage();
  // Journal 12 is not in the list written by hand above, so finding it shows that the fresh list
  // was stored.
  ASSERT_TRUE(DispatchUntil([&] { return journalTree->GetJournalItem(12).IsOk(); }));
  EXPECT_EQ(service->ListRequests(), 1);

  // A failed refresh: the kept list stays in the tree and in its file, and
  // the next start asks again.
  CloseJournalPage();
  ageKeptList();
  service->SetList("<html><body>维护中");
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  // The count rises when the service is asked, which is before the page has dealt with the answer;
  // Drain then works off what is pending before the tree is checked.
  ASSERT_TRUE(DispatchUntil([&] { return service->ListRequests() == 2; }));
  Drain();
  EXPECT_TRUE(journalTree->GetJournalItem(21).IsOk());
  ASSERT_TRUE(ReadJournalListFile(kept));
  EXPECT_TRUE(FindJournal(*ReadJournalListFile(kept), 21));
  CloseJournalPage();
  OpenJournalPage();
  EXPECT_TRUE(DispatchUntil([&] { return service->ListRequests() == 3; }));
}

// A silent service: the article pane says at once that the list is on its
// way, and says so when it came.
TEST_F(JournalPages, TheWaitForTheListIsShownAndItsEndSaid) {
  service->HoldList(true);
  OpenJournalPage();
  EXPECT_TRUE(WaitForPage("正在获取期刊列表，请稍候"));
  // The list is still held back, so the notice just seen belongs to the waiting and not to a
  // finished fetch.
  EXPECT_FALSE(journalTree->GetJournalItem(11).IsOk());
  service->HoldList(false);
  ASSERT_TRUE(WaitForTree());
  EXPECT_TRUE(WaitForPage("期刊列表已获取，请在左侧选择期刊。"));
}

TEST_F(JournalPages, AMalformedListIsNotKeptAndFetchedAgainNextTime) {
  service->SetList("<html><body>维护中");
  OpenJournalPage();
  ASSERT_TRUE(DispatchUntil([&] { return service->ListRequests() == 1; }));
  Drain();
  EXPECT_FALSE(journalTree->GetJournalItem(11).IsOk());
  // Nothing may be stored from a broken answer, or the next start would take it for the kept list
  // and not ask.
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "JournalList.xml"));
  CloseJournalPage();
  service->SetList(FakeJournalService::DefaultList());
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  EXPECT_EQ(service->ListRequests(), 2);
}

TEST_F(JournalPages, AnErrorPageKeepsEveryBookmarkSaysSoAndIsAskedAgain) {
  home.WriteFile("userconfig.xml",
                 "<userconfig><SETUP><JOUR><BOOKMARK><Jour id=\"11\" name=\"中华内科杂志\"/>"
                 "<Jour id=\"21\" name=\"中华外科杂志\"/></BOOKMARK></JOUR></SETUP></userconfig>");
  // Status 200, well-formed, no journal.
  service->SetList("<html><body>error page</body></html>");
  OpenJournalPage();
  ASSERT_TRUE(WaitForPage("无法获取期刊列表"));
  EXPECT_EQ(StoredBookmarks().size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "JournalList.xml"));

  // The next showing of the page asks again and keeps the bookmarks.
  service->SetList(FakeJournalService::DefaultList());
  // The same open page is activated again, without closing it: a failed list is asked for anew on
  // the next showing.
  SendMessage(Platform::MessageWindow::FromWindow(journalTree), WM_ACTIVATE_PAGE, 1, 0);
  ASSERT_TRUE(WaitForTree());
  EXPECT_EQ(service->ListRequests(), 2);
  EXPECT_EQ(StoredBookmarks().size(), 2u);
  EXPECT_EQ(journalTree->GetChildrenCount(journalTree->GetBookmarkBranch(), false), 2u);
}

TEST_F(JournalPages, AFailedArticleListEmptiesThePaneUnderTheNewJournal) {
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  journalTree->ShowJournal(11);
  ASSERT_TRUE(WaitForPage("11号刊文章1"));

  // The service keeps 21 back far longer than the test's deadline.
  const CJournalService::Bounds saved = CJournalService::GetBounds();
  CJournalService::Bounds tight = saved;
  // Half a second against the 60 seconds of delay set below makes the deadline the certain
  // outcome.
  tight.listDeadline = 500ms;
  CJournalService::SetBounds(tight);
  service->SetDelay(21, 60s);
  journalTree->ShowJournal(21);
  EXPECT_TRUE(WaitForPage("正在获取“中华外科杂志”的最新文章"));
  EXPECT_TRUE(WaitForPage("无法获取“中华外科杂志”的文章列表：" + std::string(kDownloadDeadlineText)));
  // Put back before the next fetch, which needs the normal deadline. The two waits above use
  // EXPECT, not ASSERT, so this line is reached even if one of them fails.
  CJournalService::SetBounds(saved);
  EXPECT_EQ(DateText(), "");
  // The articles of journal 11 must be gone, since they would otherwise stand under the name of
  // journal 21.
  EXPECT_EQ(PageScript("document.body.innerText").find("11号刊文章"), std::string::npos);
  // Nothing ticked can be of the other journal.
  articles->SaveToLiter();
  EXPECT_EQ(service->ContentRequests(), 0);

  // A failure is not kept: the next click asks again.
  service->SetDelay(21, 0ms);
  journalTree->ShowJournal(21);
  EXPECT_TRUE(WaitForPage("21号刊文章1"));
  // One request ran into the deadline and one succeeded.
  EXPECT_EQ(service->DetailRequests(21), 2);

  // A list answered by a gateway's page, well-formed or not, is told as
  // that, never shown as an empty list under a date.
  for (const char* page : {"<html><body><p>维护中</p></body></html>", "<!DOCTYPE html><p>维护中"}) {
    SCOPED_TRACE(page);
    service->SetArticles(12, page);
    journalTree->ShowJournal(12);
    EXPECT_TRUE(WaitForPage("无法显示文章列表：服务器返回的是网页，不是文章列表。"));
    EXPECT_EQ(DateText(), "");
    // Going back to journal 11 replaces the notice, so the next round cannot pass on the text left
    // by this one.
    journalTree->ShowJournal(11);
    ASSERT_TRUE(WaitForPage("11号刊文章1"));
  }
}

TEST_F(JournalPages, EachJournalIsFetchedOnceAndTheLastClickWins) {
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  journalTree->ShowJournal(11);
  // A second click while the first answer is still on its way must not start another request; the
  // count of 1 below covers this.
  journalTree->ShowJournal(11);
  ASSERT_TRUE(DispatchUntil([&] { return DateText() == "发布日期：2026-12-12"; }));
  journalTree->ShowJournal(12);
  ASSERT_TRUE(DispatchUntil([&] { return DateText() == "发布日期：2026-12-13"; }));
  journalTree->ShowJournal(11);
  // Checked without waiting: a journal fetched before is shown from memory within the call.
  EXPECT_EQ(DateText(), "发布日期：2026-12-12");
  EXPECT_EQ(service->DetailRequests(11), 1);

  // A slow journal, then another one: the other one stays.
  service->SetDelay(21, 1500ms);
  journalTree->ShowJournal(21);
  // Makes sure the slow request has really left before the next click; otherwise there would be no
  // late answer to drop.
  ASSERT_TRUE(DispatchUntil([&] { return service->DetailRequests(21) == 1; }));
  journalTree->ShowJournal(12);
  EXPECT_EQ(DateText(), "发布日期：2026-12-13");
  // The slow answer comes and is dropped.
  ASSERT_TRUE(DispatchUntil([&] { return journalTree->RepliesOutstanding() == 0; }))
      << journalTree->RepliesOutstanding() << " replies outstanding";
  EXPECT_EQ(DateText(), "发布日期：2026-12-13");
  EXPECT_EQ(service->DetailRequests(12), 1);
}

TEST_F(JournalPages, TheMarkTogglesTheBookmarkAndShowsTheJournal) {
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  const wxTreeItemId item = journalTree->GetJournalItem(12);
  EXPECT_EQ(journalTree->GetItemState(item), CJournalFirstFolderView::kMarkNone);
  // Toggling does two things: it stores the mark and shows the journal, which is why the date of
  // journal 12 is awaited below.
  journalTree->ToggleBookmark(item);
  ASSERT_EQ(StoredBookmarks().size(), 1u);
  EXPECT_EQ(StoredBookmarks()[0].name, "中国实用内科杂志");
  EXPECT_EQ(journalTree->GetItemState(item), CJournalFirstFolderView::kMarkBookmarked);
  EXPECT_EQ(journalTree->GetChildrenCount(journalTree->GetBookmarkBranch(), false), 1u);
  EXPECT_TRUE(DispatchUntil([&] { return DateText() == "发布日期：2026-12-13"; }));

  journalTree->ToggleBookmark(item);
  EXPECT_TRUE(StoredBookmarks().empty());
  // The branch itself stays when its last bookmark goes.
  EXPECT_EQ(journalTree->GetChildrenCount(journalTree->GetBookmarkBranch(), false), 0u);

  // A file that cannot be written: said, and the marks stay.
  home.WriteFile("userconfig.xml", "<SETUP><JOUR>");
  std::vector<std::string> said;
  // Set up before the toggle, because the message box is modal and would hold the test inside
  // ToggleBookmark until something closes it.
  OnModal<CMessageBox> answer([&](CMessageBox& box) {
    said.push_back(static_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string());
    box.EndModal(wxID_OK);
  });
  journalTree->ToggleBookmark(item);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("userconfig.xml"), std::string::npos);
  EXPECT_EQ(journalTree->GetItemState(item), CJournalFirstFolderView::kMarkNone);
  EXPECT_EQ(home.ReadFile("userconfig.xml"), "<SETUP><JOUR>");
}

TEST_F(JournalPages, TickedArticlesAreImportedIntoTheChosenFolder) {
  const std::int32_t folder = AddFolder(2, "期刊文章");
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  journalTree->ShowJournal(11);
  ASSERT_TRUE(WaitForPage("11号刊文章3"));
  // The page has nothing of the program's.
  EXPECT_EQ(PageScript("typeof window.external === 'object' && window.external !== null && "
                       "Object.keys(window.external).length > 0 ? 'bridge' : 'none'"),
            "none");

  std::vector<std::string> said;
  bool cancelChooser = false;
  // One hook answers all dialogs of the test. Message boxes are noted and closed with OK; any
  // other dialog is taken for the folder chooser and is cancelled or given the folder, as
  // cancelChooser says.
  OnModal<wxDialog> user([&](wxDialog& dialog) {
    if (auto* box = dynamic_cast<CMessageBox*>(&dialog)) {
      said.push_back(static_cast<wxStaticText*>(box->FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string());
      box->EndModal(wxID_OK);
      return;
    }
    if (cancelChooser) {
      dialog.EndModal(wxID_CANCEL);
      return;
    }
    LibraryViewsTest::PickChooserFolder(dialog, "期刊文章");
  });

  static std::vector<std::string>* failures = &said;
  // The handler has no captures and reaches the list through the static pointer. A reported
  // failure lands among the messages, so the comparisons below would show it.
  SetTraceExceptionHandler([](const std::string& text, wxWindow*) { failures->push_back("failure: " + text); });

  // Nothing ticked, or only commas.
  articles->SaveToLiter();
  // The page's own function is set aside as realIds and put back after these cases.
  PageScript("window.realIds = getSelectIds; window.getSelectIds = function () { return ',,,'; }; 'ok'");
  articles->SaveToLiter();
  // A ticked article whose id is no number: said, nothing fetched.
  PageScript("window.getSelectIds = function () { return '1101,x1,'; }; 'ok'");
  articles->SaveToLiter();
  PageScript("window.getSelectIds = window.realIds; 'ok'");
  // One message for each of the three calls. One bad id stops the whole save: 1101 is valid, yet
  // it is not fetched either.
  EXPECT_EQ(said, (std::vector<std::string>{"请选择要保存的项目", "请选择要保存的项目",
                                            "选中的文章中有编号无法识别的文章，没有保存。请刷新文章列表后重试。"}));
  EXPECT_EQ(service->ContentRequests(), 0);

  // Ticks the first and the third box, so the ids asked for are 1101 and 1103.
  PageScript("document.querySelectorAll('input.jl-check')[0].click();"
             "document.querySelectorAll('input.jl-check')[2].click(); 'ok'");
  said.clear();
  cancelChooser = true;
  articles->SaveToLiter();
  // The records are asked for even though the chooser is cancelled. Cancelling is silent and
  // stores nothing.
  EXPECT_EQ(service->LastContentIds(), "1101,1103");
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(RecordsIn(folder), 0);

  cancelChooser = false;
  articles->SaveToLiter();
  EXPECT_EQ(said, (std::vector<std::string>{"成功导入 2 条数据！"}));
  EXPECT_EQ(RecordsIn(folder), 2);

  // The count is what was stored: the engine leaves empty records out.
  const std::string full = "<Record><Title>新文章</Title><Author>王五</Author></Record>";
  said.clear();
  // Three records arrive, the middle one empty: the message says 2 and two are stored.
  service->SetRecords("<RAL><Records>" + full + "<Record/>" + full + "</Records></RAL>");
  articles->SaveToLiter();
  // With nothing but empty records the import counts as failed, without a reason in the message.
  service->SetRecords("<RAL><Records><Record/><Record/></Records></RAL>");
  articles->SaveToLiter();
  service->SetRecords("服务器维护中");
  articles->SaveToLiter();
  service->SetRecords("<html><head><title>登录</title></head><body>请先登录</body></html>");
  articles->SaveToLiter();
  EXPECT_EQ(said, (std::vector<std::string>{"成功导入 2 条数据！", "对不起，导入失败！",
                                            "对不起，导入失败：服务器返回的文献数据不是格式正确的XML文档（第1行）。",
                                            "对不起，导入失败：服务器返回的是网页，不是文献数据。"}));
  // Two records from the ticked articles and two from the reply with an empty one in the middle;
  // the three failed imports added none.
  EXPECT_EQ(RecordsIn(folder), 4);

  // The service gone: the user is told.
  said.clear();
  service.reset();
  articles->SaveToLiter();
  EXPECT_EQ(said, (std::vector<std::string>{"对不起，下载失败：无法连接到服务器。请重试。"}));
  // The handler writes into a local list, so it has to go before the test ends.
  SetTraceExceptionHandler(nullptr);
}

TEST_F(JournalPages, CheckAllTicksEveryArticleAndMoreOpensOnlyWebAddresses) {
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  journalTree->ShowJournal(11);
  ASSERT_TRUE(WaitForPage("11号刊文章3"));
  auto* checkAll = static_cast<wxCheckBox*>(articles->FindWindow(CJourFirstDlg::kCheckAllId));
  checkAll->SetValue(true);
  // SetValue changes the box without sending an event, so the click is built and sent by hand.
  wxCommandEvent click(wxEVT_CHECKBOX, CJourFirstDlg::kCheckAllId);
  click.SetEventObject(checkAll);
  click.SetInt(1);
  checkAll->ProcessWindowEvent(click);
  // The page writes a comma after each id, the last one included; CheckSelectIds accepts that
  // form.
  EXPECT_TRUE(DispatchUntil([&] { return PageScript("getSelectIds()") == "1101,1102,1103,"; }));

  RecordingLauncher launcher;
  // The previous launcher is kept and put back, because this one is a local object.
  IExternalLauncher* before = SetExternalLauncher(&launcher);
  wxWindow* more = articles->FindWindow(CJourFirstDlg::kMoreId);
  EXPECT_TRUE(more->IsEnabled());
  articles->OpenMore();
  // "更多" is greyed where it cannot open anything.
  for (const char* target : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://127.0.0.1/j"}) {
    articles->Reload("<LiteraturelList pubdate=\"x\" quilleturl=\"" + std::string(target) + "\"/>");
    EXPECT_FALSE(more->IsEnabled()) << target;
    // Called although the button is greyed: the method itself must refuse these targets too, and
    // the recorded list below shows that none got through.
    articles->OpenMore();
  }
  SetExternalLauncher(before);
  EXPECT_EQ(launcher.opened, (std::vector<std::string>{"https://journals.example/j/11"}));
}

// Over a notice in place of the list, "更多" and 保存到文献库 are greyed;
// a list brings them back.
TEST_F(JournalPages, ANoticeGreysMoreAndSaving) {
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  journalTree->ShowJournal(11);
  ASSERT_TRUE(WaitForPage("11号刊文章1"));
  // The pane is found through its registered number, and the menu state is asked for with a
  // message whose result is the state of the command.
  const HWND pane = GetRegisteredWindow(WindowNumbers::JourFirstDlg);
  wxWindow* more = articles->FindWindow(CJourFirstDlg::kMoreId);
  EXPECT_EQ(SendMessage(pane, WM_UPDATE_COMMAND_UI, kSaveArticlesCommand), kCommandEnabled);
  EXPECT_TRUE(more->IsEnabled());
  // Shown directly, without a failed fetch, so the test depends on the notice alone.
  articles->ShowNotice("无法获取“中华内科杂志”的文章列表。");
  EXPECT_EQ(SendMessage(pane, WM_UPDATE_COMMAND_UI, kSaveArticlesCommand), kCommandDisabled);
  EXPECT_FALSE(more->IsEnabled());
  journalTree->ShowJournal(21);
  ASSERT_TRUE(WaitForPage("21号刊文章1"));
  EXPECT_EQ(SendMessage(pane, WM_UPDATE_COMMAND_UI, kSaveArticlesCommand), kCommandEnabled);
}

TEST_F(JournalPages, MoreKeepsItsPlaceOnANarrowPage) {
  OpenJournalPage();
  wxWindow* more = articles->FindWindow(CJourFirstDlg::kMoreId);
  articles->SetSize(600, 400);
  // GetRight gives the last pixel inside the button, so one is added to get its edge: 560 on a
  // page 600 wide, which leaves 40 at the right.
  EXPECT_EQ(more->GetRect().GetRight() + 1, 600 - 40);
  const wxPoint wide = more->GetPosition();
  articles->SetSize(250, 400);
  // Keeping the distance of 40 would put the edge at 210 here; the button stays where it was
  // instead.
  EXPECT_EQ(more->GetPosition(), wide);
}

TEST_F(JournalPages, TheBookmarkDialogChoosesDropsAndWritesInListOrder) {
  // A list stored beforehand gives the tree and the dialog their journals.
  home.WriteFile("JournalList.xml", FakeJournalService::DefaultList());
  home.WriteFile("userconfig.xml",
                 "<userconfig><SETUP><JOUR><BOOKMARK><Jour id=\"12\" name=\"中国实用内科杂志\"/></BOOKMARK></JOUR></SETUP></userconfig>");
  OpenJournalPage();
  ASSERT_TRUE(WaitForTree());
  std::vector<std::string> said;
  OnModal<CMessageBox> answer([&](CMessageBox& box) {
    said.push_back(static_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string());
    box.EndModal(wxID_OK);
  });
  // The dialog is never shown modally; the test calls the methods behind its buttons directly.
  CJournalSetDlg dialog(journalFrame);
  wxTreeCtrl* tree = dialog.GetTree();
  wxListBox* list = dialog.GetList();
  auto find = [&](const std::string& name) {
    // Searches depth first and returns the first item with exactly this text, or an invalid id. A
    // lambda cannot call itself by an auto name, hence the std::function.
    std::function<wxTreeItemId(const wxTreeItemId&)> search = [&](const wxTreeItemId& item) -> wxTreeItemId {
      if (tree->GetItemText(item).utf8_string() == name) return item;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
           child = tree->GetNextChild(item, cookie))
        if (const wxTreeItemId found = search(child); found.IsOk()) return found;
      return {};
    };
    return search(tree->GetRootItem());
  };
  // The bookmarked journal is not offered; a branch cannot be chosen.
  EXPECT_FALSE(find("中国实用内科杂志").IsOk());
  ASSERT_EQ(list->GetCount(), 1u);
  tree->SelectItem(find("外科学"));
  // A branch is selected, so nothing may be added and the count stays at 1.
  dialog.Choose();
  EXPECT_EQ(list->GetCount(), 1u);

  // The surgical journal is chosen before the internal one, so the list now reads 12, 21, 11.
  tree->SelectItem(find("中华外科杂志"));
  dialog.Choose();
  tree->SelectItem(find("中华内科杂志"));
  dialog.Choose();
  ASSERT_EQ(list->GetCount(), 3u);
  SaveScreenshot(&dialog, "journal-bookmark-dialog.png");

  // Dropping two puts each back at the end of its own branch.
  list->SetSelection(0);
  list->SetSelection(1);
  dialog.Drop();
  ASSERT_EQ(list->GetCount(), 1u);
  EXPECT_EQ(list->GetString(0).utf8_string(), "中华内科杂志");
  const wxTreeItemId internal = find("内科学");
  EXPECT_EQ(tree->GetItemText(tree->GetLastChild(internal)).utf8_string(), "中国实用内科杂志");
  EXPECT_EQ(tree->GetItemText(tree->GetLastChild(find("外科学"))).utf8_string(), "中华外科杂志");
  // Chosen again, 21 goes to the end, so the list reads 11, 21, the order in which the file must
  // hold them.
  tree->SelectItem(find("中华外科杂志"));
  dialog.Choose();
  EXPECT_TRUE(said.empty());

  // A write that fails keeps the dialog and the choice.
  home.WriteFile("userconfig.xml", "<SETUP><JOUR>");
  EXPECT_FALSE(dialog.WriteBookmarks());
  ASSERT_EQ(said.size(), 1u);
  // Both journals are still in the list, so the user can try again without choosing anew.
  EXPECT_EQ(list->GetCount(), 2u);
  home.WriteFile("userconfig.xml", "<userconfig><SETUP/></userconfig>");
  ASSERT_TRUE(dialog.WriteBookmarks());
  const std::vector<JournalBookmark> stored = StoredBookmarks();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].id, 11);
  EXPECT_EQ(stored[1].id, 21);
  // The tree holds marks of its own and has to read the file again to show what the dialog wrote.
  journalTree->LoadBookmarks();
  EXPECT_EQ(journalTree->GetChildrenCount(journalTree->GetBookmarkBranch(), false), 2u);
  EXPECT_EQ(journalTree->GetItemState(journalTree->GetJournalItem(21)), CJournalFirstFolderView::kMarkBookmarked);

  // OK with an empty list leaves the element without children.
  list->Clear();
  ASSERT_TRUE(dialog.WriteBookmarks());
  EXPECT_TRUE(StoredBookmarks().empty());
  EXPECT_NE(home.ReadFile("userconfig.xml").find("BOOKMARK"), std::string::npos);
}

}  // namespace
