// The online-search page with the engine's test plug-in under the PubMed
// and CNKI ids, a real database and import manager, and a stand-in for the
// folder tree (window 17).

#include "Folivex/onlinesearch/search/LISearchMainWnd.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/importmanage/testplugin/TestOnlineSearch.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/onlinesearch/search/SearchMessages.h"
#include "Folivex/onlinesearch/search/tests/SearchPageSetup.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ComObject.h"
#include "SRC/CatchSite.h"
#include "tests/support/EventWait.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::DispatchUntil;

using namespace SearchPageTest;

// The folder tree as the page sees it: the selected node, and the folders
// it was asked to show again.
class FolderTreeStandIn : public Platform::MessageTarget {
 public:
  // Registered under the folder view's number, so messages meant for the folder tree reach this
  // object.
  FolderTreeStandIn() { RegisterWindow(WindowNumbers::LIFolderView, GetSafeHwnd()); }
  FolderNodeData selected;
  bool hasSelection = true;
  // One entry for each refresh message, so a repeated refresh of the same folder would show up as
  // a second entry.
  std::vector<LPARAM> refreshed;

 protected:
  LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override {
    if (message == LibraryMessages::WM_GET_SELECTED_NODE)
      return hasSelection ? reinterpret_cast<LRESULT>(&selected) : 0;
    if (message == WM_REFRESH_FOLDER) refreshed.push_back(lParam);
    return 0;
  }
};

// One list for the whole process, because the trace handler is installed globally and not per
// test. SetUp empties it, so the counts in a test start from zero.
std::vector<std::string>& ExceptionBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

class LISearchMainWndTest : public testing::Test {
 protected:
  // The order matters: the plug-in files are in place before the import manager starts, the
  // templates are loaded before it takes them over, and the window comes last, since its pages
  // host the plug-ins' forms as soon as it is made.
  void SetUp() override {
    ExceptionBoxes().clear();
    // Texts that would go to an exception box are collected here, so a test can count them and no
    // box has to be answered.
    SetTraceExceptionHandler([](const std::string& text, wxWindow*) { ExceptionBoxes().push_back(text); });
    home_.CopyFromBuild("Template.xml");
    home_.CopyFromBuild("Xslt/searchtip");
    home_.CopyFromBuild("image/search");
    std::filesystem::create_directories(home_.Path() / "Plugins");
    // Just two of the five search sites get a plug-in; sites 3 to 5 stay without one, which
    // several tests rely on.
    std::filesystem::copy_file(ONLINE_SEARCH_PUBMED, home_.Path() / "Plugins" / "PubMed.ipm");
    std::filesystem::copy_file(ONLINE_SEARCH_CNKI, home_.Path() / "Plugins" / "Cnki.ipm");

    // A failed ASSERT inside a helper returns from that helper alone. The wrapper makes SetUp stop
    // as well, so later steps don't run on a half-built manager.
    ASSERT_NO_FATAL_FAILURE(LoadTemplates(home_));
    db_ = OpenDatabase("文献库.fvd");
    GetSysManager()->ReplaceDatabase(db_);
    ASSERT_NO_FATAL_FAILURE(StartImportManager(home_));

    CComPtr<ILIFolder> root, folder;
    ASSERT_EQ(db_->GetFolder(2, &root), S_OK);
    // The target of the imports is a new folder below folder 2, so any record found in it later
    // came from the test.
    ASSERT_EQ(root->AddChildFolder("肺癌", &folder), S_OK);
    folder->GetId(&folderId_);
    tree_.selected.kind = kFolderNode;
    tree_.selected.folder = folder;
    tree_.selected.id = folderId_;

    // The hook captures `this` and is set on the class, not on a window, so it would outlast the
    // fixture if TearDown did not clear it.
    CPluginContainView::SetImportNotice([this](int resource, int count, const std::string& link) {
      notices_.push_back({resource, count, link});
    });
    ASSERT_NO_FATAL_FAILURE(OpenSearchWindow(700, frame_, searchTree_, page_));
  }

  // The window goes first, while the notice hook and the trace handler are still in place for
  // anything it reports on closing. This also runs after a failed SetUp, where `frame_` may still
  // be null; deleting null does nothing.
  void TearDown() override {
    CloseSearchWindow(frame_);
    CPluginContainView::SetImportNotice({});
    SetTraceExceptionHandler(nullptr);
    db_ = nullptr;
  }

  CComPtr<IUserTable> OpenDatabase(const std::string& name) const { return OpenTemplateDatabase(home_, name); }

  // Types a strategy into a page's form and presses its 检索 button.
  void Search(CLISearchTabsView* page, const std::string& strategy, const std::string& steer = {}) {
    // Tab 0 holds the form; result tabs come after it. A failed check here leaves Search but not
    // the calling test, so tests check the tab count themselves.
    auto* form = dynamic_cast<CPluginContainView*>(page->GetView(0));
    ASSERT_NE(form, nullptr);
    // The steering word goes into the form's task before the click, because the search starts from
    // within the click.
    if (!steer.empty()) TaskOf(form)->PutValue("__TestPlugin__", Variant(steer));
    auto* box = dynamic_cast<wxTextCtrl*>(form->FindWindow("Strategy"));
    auto* button = dynamic_cast<wxButton*>(form->FindWindow("Search"));
    ASSERT_TRUE(box && button);
    box->SetValue(wxString::FromUTF8(strategy));
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // The event is handled before this call returns, so a caller can count the tabs at once. The
    // records may come later, which is why tests wait for Idle.
    button->ProcessWindowEvent(click);
  }

  // The search object hands its task out as a plain IUnknown, which is then queried for the task
  // interface. A missing view or search object gives an empty pointer, so two such results would
  // compare equal.
  static CComPtr<IPluginTask> TaskOf(CPluginContainView* view) {
    CComPtr<IUnknown> held;
    if (view && view->GetSearch()) view->GetSearch()->get_Setting(&held);
    return CComQIPtr<IPluginTask>(held.Get());
  }

  // The tab has to exist: GetTabItem throws on a bad index and does not report it as idle.
  static bool Idle(CLISearchTabsView* page, int index) {
    return !page->GetTabItem(index).m_bBusy;
  }

  // Ticks the records of a result tab and presses 导入.
  void Import(CPluginContainView* result, std::vector<unsigned> rows) {
    auto* list = dynamic_cast<wxCheckListBox*>(result->FindWindow("Records"));
    auto* button = dynamic_cast<wxButton*>(result->FindWindow("Import"));
    ASSERT_TRUE(list && button);
    // Rows are zero-based positions in the list, so {0, 1, 2} ticks the first three records.
    for (unsigned row : rows) list->Check(row);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    // Waits for the first notice and ignores a timeout, so callers check the size of `notices_`. A
    // notice left from an earlier import would end the wait at once; clear the list before a
    // second import.
    DispatchUntil([&] { return !notices_.empty(); });
  }

  // What the page would tell the user after an import: the text's resource number, the number of
  // records and the link that goes with them.
  struct Notice {
    int resource;
    int count;
    std::string link;
  };

  // Declared before the database pointer and therefore destroyed after it, as members go in
  // reverse order.
  Folivex::Test::TempProgramFolder home_;
  CComPtr<IUserTable> db_;
  std::int32_t folderId_ = 0;
  // Built with the fixture, so its handle is registered before SetUp opens the page.
  FolderTreeStandIn tree_;
  std::vector<Notice> notices_;
  // Parent of both the search tree and the page, so deleting it in TearDown takes them along; the
  // two pointers below own nothing.
  wxFrame* frame_ = nullptr;
  CLISearchMainWnd* page_ = nullptr;
  CLISearchFolderView* searchTree_ = nullptr;
};

// Sites 1 and 2 have plug-in files and show form and tip on the search page and a form on the
// update page. Sites 3 to 5 have none and show a text instead, and the missing files raise no
// exception box.
TEST_F(LISearchMainWndTest, InstalledPluginsGetTheirFormsAndTheOthersANote) {
  EXPECT_TRUE(ExceptionBoxes().empty());
  for (int site : {1, 2}) {
    auto* form = dynamic_cast<CPluginContainView*>(page_->GetSearchPage(site)->GetView(0));
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->GetPluginWindow(), nullptr) << site;
    EXPECT_NE(form->GetTipView(), nullptr) << site;
    EXPECT_NE(page_->GetUpdateView(site)->GetPluginWindow(), nullptr) << site;
  }
  for (int site : {3, 4, 5}) {
    auto* form = dynamic_cast<CPluginContainView*>(page_->GetSearchPage(site)->GetView(0));
    EXPECT_EQ(form->GetPluginWindow(), nullptr) << site;
    auto* note = Folivex::Test::FindDescendant<wxStaticText>(form);
    ASSERT_NE(note, nullptr) << site;
    EXPECT_NE(note->GetLabel().utf8_string().find("插件"), std::string::npos);
  }
  // An update page starts with two tabs and a search page with one, which is the base for the tab
  // counts in the other tests.
  EXPECT_EQ(page_->GetUpdatePage(1)->GetTabCount(), 2);
  EXPECT_EQ(page_->GetShownPage(), page_->GetSearchPage(1));
  const auto sources = page_->GetEventSources();
  // Two plug-ins with a search form and an update form each make four event sources.
  EXPECT_TRUE(sources[0] && sources[1] && sources[2] && sources[3]);
  EXPECT_FALSE(sources[4] || sources[6] || sources[7]);
}

// Node data picks the page: 4 leads to search page 2 and 52 to update page 2, while 2 has no page
// and leaves update page 2 in front.
TEST_F(LISearchMainWndTest, TheTreeShowsThePagesAndPassesTheSearchesOn) {
  EXPECT_EQ(searchTree_->GetSearchWindow(), page_);
  searchTree_->SelectItem(searchTree_->FindItemByData(4));
  EXPECT_EQ(page_->GetShownPage(), page_->GetSearchPage(2));
  searchTree_->SelectItem(searchTree_->FindItemByData(52));
  EXPECT_EQ(page_->GetShownPage(), page_->GetUpdatePage(2));
  searchTree_->SelectItem(searchTree_->FindItemByData(2));
  EXPECT_EQ(page_->GetShownPage(), page_->GetUpdatePage(2)) << "a node without a page changes nothing";

  // A tree made after the page attaches to it too, and takes over the events.
  delete searchTree_;
  // Same parent and id as the tree just deleted. The member is set anew so that it does not keep
  // pointing at the old window.
  searchTree_ = new CLISearchFolderView(frame_, 1051);
  EXPECT_EQ(searchTree_->GetSearchWindow(), page_);
  Search(page_->GetSearchPage(1), "copd");
  EXPECT_EQ(page_->GetSearchPage(1)->GetTabCount(), 2);
}

// A search page gives every search a tab at position 1, so earlier results move right: after two
// searches the form is at 0, the second search at 1 and the first at 2.
TEST_F(LISearchMainWndTest, TwoSearchesGiveTwoResultTabsTheNewerFirst) {
  CLISearchTabsView* cnki = page_->GetSearchPage(2);
  Search(cnki, "肺癌 AND 化疗");
  Search(cnki, std::string(40, 'x'));
  ASSERT_EQ(cnki->GetTabCount(), 3);
  // A long strategy is cut in the title: of 40 letters 27 stay, and with the three dots that makes
  // 30 characters. The nine characters of the other strategy fit unchanged.
  EXPECT_EQ(cnki->GetPageText(1).utf8_string(), "　　检索结果：" + std::string(27, 'x') + "...");
  EXPECT_EQ(cnki->GetPageText(2).utf8_string(), "　　检索结果：肺癌 AND 化疗");
  EXPECT_TRUE(cnki->GetTabItem(1).m_bClosable);
  EXPECT_FALSE(cnki->GetTabItem(0).m_bClosable);
  page_->OnActivatePage(4);
  // Both searches have to end before the timer check below, because one busy tab is enough to keep
  // the timer running.
  EXPECT_TRUE(DispatchUntil([&] { return Idle(cnki, 1) && Idle(cnki, 2); }));
  EXPECT_EQ(cnki->GetSelection(), 1);
  Folivex::Test::SaveWindowScreenshot(frame_, "online-search-two-results.png");
  EXPECT_FALSE(cnki->TimerRunning());
  // With a shared task the second search would overwrite the settings the first result was made
  // from.
  EXPECT_NE(TaskOf(dynamic_cast<CPluginContainView*>(cnki->GetView(1))),
            TaskOf(dynamic_cast<CPluginContainView*>(cnki->GetView(2))))
      << "each result has a task of its own";
  EXPECT_TRUE(ExceptionBoxes().empty());
}

// In contrast to a search page, the result tab here is made once and used again. The two starting
// tabs plus one result give 3, and the count stays 3 after the second search with the same window
// at position 1.
TEST_F(LISearchMainWndTest, AnUpdateStrategyPageReusesItsOneResultTab) {
  CLISearchTabsView* pubmed = page_->GetUpdatePage(1);
  Search(pubmed, "asthma");
  ASSERT_EQ(pubmed->GetTabCount(), 3);
  wxWindow* result = pubmed->GetView(1);
  EXPECT_EQ(pubmed->GetPageText(1).utf8_string(), "　　检索结果");
  // The title carries no strategy, and the result works on the form's task instead of one of its
  // own.
  EXPECT_EQ(TaskOf(dynamic_cast<CPluginContainView*>(result)), TaskOf(page_->GetUpdateView(1)))
      << "the strategy form's own task";
  Search(pubmed, "asthma children");
  EXPECT_EQ(pubmed->GetTabCount(), 3);
  EXPECT_EQ(pubmed->GetView(1), result);
  EXPECT_EQ(pubmed->GetSelection(), 1);
}

TEST_F(LISearchMainWndTest, AnImportRefreshesTheFolderAndTellsTheCount) {
  CLISearchTabsView* cnki = page_->GetSearchPage(2);
  Search(cnki, "lung");
  // The records must have arrived before Import can tick them.
  ASSERT_TRUE(DispatchUntil([&] { return Idle(cnki, 1); }));
  auto* result = dynamic_cast<CPluginContainView*>(cnki->GetView(1));
  Import(result, {0, 1, 2});
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].resource, 472);
  EXPECT_EQ(notices_[0].count, 3);
  // The link lists the stored records separated by commas, so three records mean two commas.
  EXPECT_EQ(std::count(notices_[0].link.begin(), notices_[0].link.end(), ','), 2) << notices_[0].link;
  // Exactly one refresh for the whole import, and for the folder selected in the tree, not one per
  // record.
  EXPECT_EQ(tree_.refreshed, std::vector<LPARAM>{folderId_});
  VARIANT_BOOL has = VARIANT_FALSE;
  // Asks the database itself, so the test does not rest on the notice alone.
  db_->FolderHasRecords(folderId_, &has);
  EXPECT_EQ(has, VARIANT_TRUE);

  // Without this the wait in Import would end at once on the first notice, and the old refresh
  // would hide the missing one.
  notices_.clear();
  tree_.refreshed.clear();
  Search(cnki, "nothing new", "empty");
  ASSERT_TRUE(DispatchUntil([&] { return Idle(cnki, 1); }));
  // The second search put its tab at position 1 as well, so this is the new result and not the one
  // imported above.
  Import(dynamic_cast<CPluginContainView*>(cnki->GetView(1)), {0});
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].resource, 473);
  EXPECT_TRUE(tree_.refreshed.empty()) << "nothing was stored: the literature page stays as it is";
}

// With argument 1 the query answers a folder's id and gives 0 for another kind of node; with 0 it
// passes on the id of the special node too, here 51. Without a selection the answer is 0.
TEST_F(LISearchMainWndTest, TheFolderQueryAnswersFoldersOnlyWhenAsked) {
  auto* form = dynamic_cast<CPluginContainView*>(page_->GetSearchPage(1)->GetView(0));
  EXPECT_EQ(form->OnPluginQueryFolder(1), folderId_);
  // A fresh value also drops the folder pointer set in SetUp, so nothing of the old selection is
  // left beside the new kind.
  tree_.selected = FolderNodeData{};
  tree_.selected.kind = kSpecialNode;
  tree_.selected.id = 51;  // the last import
  EXPECT_EQ(form->OnPluginQueryFolder(1), 0);
  EXPECT_EQ(form->OnPluginQueryFolder(0), 51);
  tree_.hasSelection = false;
  EXPECT_EQ(form->OnPluginQueryFolder(0), 0);
}

TEST_F(LISearchMainWndTest, AFailedDownloadSaysSo) {
  std::vector<std::pair<std::string, std::string>> shown;
  // The message box runs its own modal loop, so it has to be answered from inside that loop. The
  // handler notes text and title first, then closes the box.
  Folivex::Test::OnModal<CMessageBox> user([&](CMessageBox& box) {
    shown.emplace_back(static_cast<wxWindow*>(box.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string(),
                       box.GetTitle().utf8_string());
    box.EndModal(wxID_OK);
  });
  // A plug-in that says nothing of the cause gets the general text, one
  // that says it gets its own.
  const struct {
    const char* steer;
    std::string text;
  } cases[] = {{"fail", "对不起，下载失败，请重试。"}, {"fail-why", kFailureText}};
  CLISearchTabsView* pubmed = page_->GetSearchPage(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steer);
    // Emptied for each case, or the wait for the second box would be met by the first one.
    shown.clear();
    Search(pubmed, "x", c.steer);
    ASSERT_TRUE(DispatchUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown[0], std::make_pair(c.text, std::string("下载失败")));
    EXPECT_TRUE(Idle(pubmed, pubmed->GetTabCount() - 1));
  }
}

// Results are left open on three pages, one of them still being searched, before the database is
// exchanged. Afterwards each page must be back to its starting tabs and each form ready for the
// new database.
TEST_F(LISearchMainWndTest, ADatabaseSwitchClosesTheResultTabsAndRebindsTheTasks) {
  Search(page_->GetSearchPage(1), "a");
  Search(page_->GetSearchPage(2), "b", "slow");
  // Shows that the result window exists now, which gives the check for its absence at the end its
  // meaning.
  ASSERT_NE(wxWindow::FindWindowByName("Records", page_->GetSearchPage(2)), nullptr);
  Search(page_->GetUpdatePage(2), "c");
  // Moves away from the first page, so that the return to search page 1 after the reset can be
  // seen.
  page_->OnActivatePage(61);
  EXPECT_EQ(page_->GetShownPage(), page_->GetUpdatePage(2));

  const CComPtr<IUserTable> other = OpenDatabase("另一个库.fvd");
  GetSysManager()->ReplaceDatabase(other);
  // SendMessage returns after the page has handled the message, so the checks can follow without
  // waiting.
  SendMessage(Platform::MessageWindow::FromWindow(page_), WM_RESET_SEARCH_PAGES, 0, 0);
  for (int site = 1; site <= 5; ++site) EXPECT_EQ(page_->GetSearchPage(site)->GetTabCount(), 1) << site;
  for (int site = 1; site <= 3; ++site) EXPECT_EQ(page_->GetUpdatePage(site)->GetTabCount(), 2) << site;
  EXPECT_EQ(page_->GetShownPage(), page_->GetSearchPage(1));
  CComPtr<IUserTable> bound;
  TaskOf(dynamic_cast<CPluginContainView*>(page_->GetSearchPage(2)->GetView(0)))->GetDatabase(&bound);
  // The form outlives the switch, so its task must have been given the new database; otherwise
  // imports would go to the old one.
  EXPECT_EQ(bound, other);
  // The slow search's late answer (the test plug-in's worker posts it to its
  // result window 300 ms after the search) has nowhere to go: the result
  // window went with its tab.
  EXPECT_EQ(wxWindow::FindWindowByName("Records", page_->GetSearchPage(2)), nullptr);
  EXPECT_FALSE(page_->GetSearchPage(2)->TimerRunning());
}

TEST_F(LISearchMainWndTest, BadCodesAndStrayMessagesDoNothing) {
  // The upper half of a code names the kind of page and the lower half the site: 0x10003 is search
  // page 3. Here either the kind is unknown, as in 0x00001 and 0x30001, or the site is out of
  // range: 0 and 6 for search pages, 4 and 5 for update pages, which end at 3.
  for (std::int32_t code : {0x10000, 0x10006, 0x1FFFF, 0x00001, 0x30001, 0x20004, 0x20005,
                            static_cast<std::int32_t>(0xFFFF0001)})
    page_->ExecSearch(code, 0);
  for (int site = 1; site <= 5; ++site) EXPECT_EQ(page_->GetSearchPage(site)->GetTabCount(), 1);
  auto* form = dynamic_cast<CPluginContainView*>(page_->GetSearchPage(1)->GetView(0));
  const HWND handle = Platform::MessageWindow::FromWindow(form);
  SendMessage(handle, WM_PLUGIN_BUSY, 7, 12345);
  SendMessage(handle, WM_PLUGIN_BUSY, 0, 0);
  // A page whose plug-in was never loaded ignores a search and an import.
  page_->ExecSearch(0x10003, 0);
  EXPECT_EQ(page_->GetSearchPage(3)->GetTabCount(), 1) << "no result tab stays behind";
  // The single box comes from the search on page 3; the bad codes and stray messages before it
  // raised none.
  EXPECT_EQ(ExceptionBoxes().size(), 1u);
  // A result window that cannot be made takes its tab away again.
  Search(page_->GetSearchPage(2), "x", "nowindow");
  EXPECT_EQ(page_->GetSearchPage(2)->GetTabCount(), 1);
  EXPECT_EQ(ExceptionBoxes().size(), 2u);
  // The tab that was taken away must not leave the busy timer running.
  EXPECT_FALSE(page_->GetSearchPage(2)->TimerRunning());
  auto* missing = dynamic_cast<CPluginContainView*>(page_->GetSearchPage(4)->GetView(0));
  SendMessage(Platform::MessageWindow::FromWindow(missing), WM_PLUGIN_IMPORTED, 0, 0);
  EXPECT_TRUE(notices_.empty());
}

// Each case builds a second page beside the fixture's own, with the plug-in of site 1 failing in
// one of two ways. Without a search object both of its pages report a box; with the object but no
// form window the object stays and no box appears.
TEST_F(LISearchMainWndTest, APluginWithoutSearchObjectOrFormSpoilsOnlyItsOwnPages) {
  struct Case {
    const char* steer;
    std::size_t boxes;  // the search page's and the update-strategy page's
    bool hasSearch;
  };
  for (const Case& c : {Case{"1:nosearch", 2, false}, Case{"1:nowindow", 0, true}}) {
    ExceptionBoxes().clear();
    // Read while the page's plug-ins are made, so it is set just before CreateWnd and removed
    // right after it.
    setenv("FOLIVEX_TEST_PLUGIN_MAKE", c.steer, 1);
    auto* other = new CLISearchMainWnd();
    const bool made = other->CreateWnd(frame_);
    unsetenv("FOLIVEX_TEST_PLUGIN_MAKE");
    // Checked after unsetenv on purpose: a failed ASSERT leaves the test, and the variable would
    // stay set for the tests that follow.
    ASSERT_TRUE(made) << c.steer;
    EXPECT_EQ(ExceptionBoxes().size(), c.boxes) << c.steer;
    auto* pubmed = dynamic_cast<CPluginContainView*>(other->GetSearchPage(1)->GetView(0));
    ASSERT_NE(pubmed, nullptr);
    EXPECT_EQ(pubmed->GetPluginWindow(), nullptr) << c.steer;
    EXPECT_EQ(pubmed->GetSearch() != nullptr, c.hasSearch) << c.steer;
    EXPECT_EQ(other->GetUpdateView(1)->GetPluginWindow(), nullptr) << c.steer;
    // The CNKI pages work as ever.
    auto* cnki = dynamic_cast<CPluginContainView*>(other->GetSearchPage(2)->GetView(0));
    EXPECT_NE(cnki->GetPluginWindow(), nullptr) << c.steer;
    Search(other->GetSearchPage(2), "copd");
    EXPECT_EQ(other->GetSearchPage(2)->GetTabCount(), 2) << c.steer;
    other->ExecSearch(0x10001, 0);
    if (!c.hasSearch) {
      EXPECT_EQ(other->GetSearchPage(1)->GetTabCount(), 1) << c.steer;
    }
    // Lets the running search answer before its page is destroyed.
    DispatchUntil([&] { return Idle(other->GetSearchPage(2), 1); });
    other->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
}

}  // namespace
