// The browser search in real web views over fixture pages of the four
// sites, served from 127.0.0.1 (one server per site, so that each has an
// origin of its own), with a real database for the target folders.

#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <httplib.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <map>
#include <mutex>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/webview.h>

#include "FolIE/IMenuIE.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchFrmWnd.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/tests/BrowserPageWait.h"
#include "Folivex/onlinesearch/search/tests/RealClick.h"
#include "Folivex/onlinesearch/search/tests/SearchPageSetup.h"
#include "Folivex/ui/CaptureMenu.h"
#include "Folivex/ui/CommandRouting.h"
#include "Platform/ClassRegistry.h"
#include "SRC/PageElements.h"
#include "tests/support/ChooserFolderPick.h"
#include "tests/support/EventWait.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WebViewScript.h"
#include "tests/support/WebViewWaits.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::DispatchUntil;

using SearchPageTest::OwnTraceLog;
using SearchPageTest::ShowsLoadedPage;

// One site's fixture pages by path; every request is noted.
class FixtureSite {
 public:
  // The handler matches any path, because the pages are looked up in pages_ at the time of the
  // request. Page can therefore add or replace pages while the server is already running.
  FixtureSite() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      // httplib runs handlers on its own worker threads while the test calls Page and Seen from
      // the main thread, so pages_ and seen_ are touched only with mutex_ held.
      std::lock_guard lock(mutex_);
      // The target is noted with its query and before the lookup, so a request answered with 404
      // shows up in Seen too.
      seen_.push_back(request.target);
      // The lookup uses the path without the query. A request for /pubmed/?term=x gets the page
      // stored under /pubmed/, and /kns/frame?dbPrefix=SCDB the one under /kns/frame, while Seen
      // still tells such requests apart.
      const auto page = pages_.find(request.path);
      if (page == pages_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(page->second, "text/html; charset=utf-8");
    });
    // Started last, when the handler is in place. Base is then usable as soon as the fixture's
    // members are constructed, which SetUp relies on when it writes the addresses into the
    // settings.
    server_.Start();
  }
  // Storing a path a second time replaces its page. Tests use this to put their own list over the
  // one SetUp stored under /pubmed/, and must do so before they open the address.
  void Page(const std::string& path, const std::string& html) {
    std::lock_guard lock(mutex_);
    pages_[path] = html;
  }
  // Returns a copy taken under the lock, so the caller can search it while the server goes on
  // adding requests.
  std::vector<std::string> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::string Base() const { return server_.BaseUrl(); }

 private:
  Folivex::Test::LoopbackHttpServer server_;
  std::mutex mutex_;
  std::map<std::string, std::string> pages_;
  std::vector<std::string> seen_;
};

// The pieces are joined as they are, without escaping. bodyAttributes follows directly after
// "<body", so it must begin with a space, as in " class=\"NEWfullRecord\"".
std::string Html(const std::string& title, const std::string& body, const std::string& bodyAttributes = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body" +
         bodyAttributes + ">" + body + "</body></html>";
}

// A PubMed list of records with these ids, and a term box with the site's
// own search button.
std::string PubmedList(const std::vector<std::string>& ids, const std::string& before = "") {
  std::string records;
  // Each record carries its id three times: as the checkbox value, in the title link and in the dd
  // after "PMID:".
  for (const std::string& id : ids)
    records += "<div class=\"rslt\"><input type=\"checkbox\" "
               "name=\"EntrezSystem2.PEntrez.Pubmed.Pubmed_ResultsPanel.Pubmed_RVDocSum.uid\" value=\"" +
               id + "\"><p class=\"title\"><a href=\"#\">Record " + id +
               "</a></p><dl class=\"rprtid\"><dt>PMID:</dt><dd>" + id + "</dd></dl></div>";
  return Html("lung cancer - PubMed", before +
                                          "<form action=\"/pubmed/\"><input id=\"term\" name=\"term\"><button "
                                          "id=\"search\" type=\"submit\">Search</button></form>"
                                          "<div id=\"maincontent\" class=\"col seven_col\"><div "
                                          "class=\"title_and_pager\">Results</div><div id=\"list\">" +
                                          records + "</div></div>");
}

// A header row without a checkbox comes first, then rows numbered from 1, so CnkiFrame(3) holds
// four tr elements and three records, F1 to F3. With 0 rows only the header is left.
std::string CnkiFrame(int rows) {
  std::string table = "<table class=\"GridTableContent\"><tr><th></th><th>题名</th></tr>";
  for (int row = 1; row <= rows; ++row)
    table += "<tr><td><input type=\"checkbox\" name=\"selectCheckbox\"></td><td><a href=\"/kns/detail.aspx?FileName=F" +
             std::to_string(row) + "&DbCode=CJFQ&DbName=CJFD\">题名" + std::to_string(row) + "</a></td></tr>";
  return Html("结果", "<div class=\"SavePoint\">存盘</div>" + table + "</table>");
}

// Both variants have three gs_r items inside gs_ccl. With titles false, an item's h3 has another
// class and holds no link, so the list is there but no item has a title.
std::string GoogleList(bool titles) {
  std::string items;
  for (int n = 1; n <= 3; ++n)
    items += titles ? "<div class=\"gs_r\"><h3 class=\"gs_rt\"><a href=\"#\">Item " + std::to_string(n) + "</a></h3></div>"
                    : "<div class=\"gs_r\"><h3 class=\"gs_other\">Item</h3></div>";
  return Html("Google Scholar", "<div id=\"gs_ccl\">" + items + "</div>");
}

// The element id and the checkbox value are passed separately, so that a test can tell which of
// the two an import was made from and can use an id without an underscore.
std::string WosRecord(const std::string& id, const std::string& value) {
  return "<div id=\"" + id + "\"><input type=\"checkbox\" name=\"marked_list_candidates\" value=\"" + value +
         "\"><span class=\"smallV110\">Record " + value + "</span></div>";
}

// The three records are spread over two blocks after a leading block without records, so code that
// looked only at the first block, or took the first child for records, would not find all three.
// The body class holds a second name after NEWsummaryPage.
std::string WosList() {
  return Html("Web of Science",
              "<div id=\"records_chunks\"><div>head</div><div id=\"first\"><div>" + WosRecord("RECORD_12", "12") +
                  WosRecord("RECORD13", "RECORD13") + "</div></div><div id=\"second\"><div>" +
                  WosRecord("RECORD_14", "14") + "</div></div></div>",
              " class=\"NEWsummaryPage x\"");
}

class LIBrowserSearchTest : public testing::Test {
 protected:
  // The order matters: the settings file needs the servers' addresses, the database needs the
  // template files, and the search page is created only when settings, database and import handler
  // are all in place.
  void SetUp() override {
    home_.CopyFromBuild("Template.xml");
    home_.CopyFromBuild("Xslt");
    home_.CopyFromBuild("image/search");
    // Each site's address points to its own fixture server. The server other_ is left out on
    // purpose: its pages come from a host that the settings do not name.
    home_.WriteFile("folivexcfg.ini", "[Quillet]\nBrowserPubmed=" + pubmed_.Base() +
                                          "\nBrowserCnki=" + cnki_.Base() + "/kns/index.html" +
                                          "\nBrowserCnkiResult=" + cnki_.Base() +
                                          "\nBrowserGoogleScholar=" + google_.Base() + "/" +
                                          "\nBrowserWebOfScience=" + wos_.Base() + "/home" +
                                          "\nBrowserWebOfScienceApp=" + wos_.Base() + "\n");
    pubmed_.Page("/pubmed/", PubmedList({"111", "222", "333"}));
    cnki_.Page("/kns/index.html", Html("CNKI", "<p>首页</p>"));
    google_.Page("/", Html("Google Scholar", "<p>home</p>"));
    wos_.Page("/home", Html("Web of Science", "<p>home</p>"));

    // A failed ASSERT inside a helper only leaves that helper. This wrapper makes SetUp stop as
    // well instead of going on without templates.
    ASSERT_NO_FATAL_FAILURE(SearchPageTest::LoadTemplates(home_));
    db_ = SearchPageTest::OpenTemplateDatabase(home_, "文献库.fvd");
    ASSERT_NE(db_, nullptr);
    GetSysManager()->ReplaceDatabase(db_);
    CComPtr<ILIFolder> root, folder;
    // Folder 2 is the root and also the target a tab shows when nothing is remembered for its
    // site, so its path is kept for comparison.
    ASSERT_EQ(db_->GetFolder(2, &root), S_OK);
    ASSERT_EQ(root->GetPath(&rootPath_), S_OK);
    // The one child folder is what the chooser tests pick by name. Its id and path are kept to
    // check what was stored and what is shown.
    ASSERT_EQ(root->AddChildFolder("肺癌", &folder), S_OK);
    folder->GetId(&folderId_);
    folder->GetPath(&folderPath_);

    // Instead of importing, each call is noted as one line of method, selection flag and text, for
    // example "ImportPubmedResult|false|222". The handler is static and captures this, so TearDown
    // has to take it away again.
    CLIBrowserSearchView::SetImportHandler(
        [this](CLIBrowserSearchView*, const std::string& method, bool selected, const std::string& text) {
          calls_.push_back(method + "|" + (selected ? "true" : "false") + "|" + text);
        });
    frame_ = new wxFrame(nullptr, wxID_ANY, "browser search", wxPoint(0, 0), wxSize(1100, 760));
    page_ = new CLISearchMainWnd();
    ASSERT_TRUE(page_->CreateWnd(frame_));
    frame_->Show();
    page_->SetSize(frame_->GetClientSize());
    page_->Show();
    // 31 is the number under which the tests open the PubMed site as well. Activating another
    // number, as the command test does with 3, hides the page.
    page_->OnActivatePage(31);
  }

  // The handler goes first, since it points into this fixture. The windows go next, while the
  // system manager and the database still exist, and the test's own reference to the database is
  // given up last.
  void TearDown() override {
    CLIBrowserSearchView::SetImportHandler({});
    delete frame_;
    // Events still queued when the windows were deleted are handled here, before the system
    // manager is reset and not in the middle of the next test.
    wxTheApp->ProcessPendingEvents();
    CSysManagerHolder::Reset();
    db_ = nullptr;
  }

  CLIBrowserTabsView* Tabs() const { return page_->GetBrowserPage(); }
  // Passes a null view on as a null frame, so a test can check the frame alone with ASSERT_NE.
  static CLIBrowserSearchFrmWnd* FrameOf(CLIBrowserSearchView* view) { return view ? view->GetFrame() : nullptr; }

  // Opens the address in a fresh page and waits until the page is changed
  // (the mark) or, with `expectMark` false, until the view has handled the
  // page's load (its buttons are added, if at all, right then).
  CLIBrowserSearchView* Open(const std::string& url, bool expectMark = true) {
    // Site code 0 means a tab that belongs to no site, so every call gets a new tab. With a site's
    // code, an open tab of that site would be handed back.
    CLIBrowserSearchView* view = page_->OpenBrowserSearch(0, "");
    if (!view) return nullptr;
    view->NavigateTo(url);
    // EXPECT is used here because ASSERT cannot stand in a function that returns a value. A load
    // that never ends is reported with its address, and the view is still returned.
    EXPECT_TRUE(DispatchUntil([&] { return ShowsLoadedPage(view, url); }))
        << url;
    // The mark is looked for in the page and in the result frame, since on CNKI it is put into the
    // frame. The && chain ends at a missing frame, so the script gives "false" there instead of an
    // error.
    if (expectMark)
      EXPECT_TRUE(DispatchUntil([&] { return Eval(view, "String(!!document.getElementById('folivexid') || "
                                                         "!!(document.getElementById('iframeResult') && "
                                                         "document.getElementById('iframeResult').contentDocument."
                                                         "getElementById('folivexid')))") == "true"; }))
          << url;
    else
      EXPECT_TRUE(Folivex::Test::DispatchQueued());
    return view;
  }

  // Results come back as text, so scripts wrap numbers and truth values in String(...), and
  // scripts run only for their effect end in 'ok'.
  static std::string Eval(CLIBrowserSearchView* view, const std::string& script) {
    return Folivex::Test::EvaluateInView(view->GetWebView(), script);
  }
  // What the page did so far, and what its watch would tell the view of a
  // change made before (once the page has been quiet for 400 ms), has been
  // handled by the view.
  static void AfterThePageActed(CLIBrowserSearchView* view, std::chrono::milliseconds quiet = {}) {
    EXPECT_TRUE(Folivex::Test::WaitForPageTimers([&](const std::string& script) { return Eval(view, script); },
                                                 quiet));
  }
  // Has to be as long as the quiet time of the page's watch. With a shorter wait, a check that
  // nothing was added could run before the view had heard of the change.
  static constexpr std::chrono::milliseconds kWatchQuiet{400};
  // The parameter in is a script expression for the document to search, not a selector. For a
  // frame it is the expression that leads to its contentDocument.
  static int Count(CLIBrowserSearchView* view, const std::string& selector, const std::string& in = "document") {
    return std::atoi(Eval(view, "String(" + in + ".querySelectorAll(" + Quote(selector) + ").length)").c_str());
  }
  // Makes a single-quoted script string. Only single quotes are escaped, so img[title='x'] becomes
  // 'img[title=\'x\']'. Backslashes and line breaks pass through unchanged, so the text must
  // contain none.
  static std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("\\'") : std::string(1, c);
    return out + "'";
  }
  // The tests recognise the program's buttons by their title alone: this one stands at a single
  // record, the next one in the bar for the ticked records. The titles must match the program's
  // text to the character.
  static constexpr const char* kRecordButton = "img[title='保存此题录到Folivex']";
  static constexpr const char* kPageButton = "img[title='保存此页选择题录到Folivex']";

  Folivex::Test::TempProgramFolder home_;
  FixtureSite pubmed_, cnki_, google_, wos_, other_;
  CComPtr<IUserTable> db_;
  std::string rootPath_, folderPath_;
  std::int32_t folderId_ = 0;
  // Filled by the import handler in the order in which the calls arrive. Tests wait for its size
  // to grow before reading an entry.
  std::vector<std::string> calls_;
  wxFrame* frame_ = nullptr;
  CLISearchMainWnd* page_ = nullptr;
};

TEST_F(LIBrowserSearchTest, PubmedListGetsItsBarAndRecordButtonsOnceAndTheRecordButtonReachesTheProgram) {
  CLIBrowserSearchView* view = Open(pubmed_.Base() + "/pubmed/");
  EXPECT_EQ(Count(view, kRecordButton), 3);
  EXPECT_EQ(Count(view, kPageButton), 1);
  EXPECT_EQ(Count(view, "#search2"), 1);
  // The site's own button stays in the document and is only hidden; #search2 stands in for it.
  EXPECT_EQ(Eval(view, "document.getElementById('search').style.display"), "none");
  // Three record buttons and one page button make 4. Their sources are data addresses, so the page
  // does not have to ask any server for them.
  EXPECT_EQ(Count(view, "img[src^='data:image/png;base64,']"), 4) << "the pictures come with the page";
  // Each added control in a box that marks it as the program's own (a
  // capture of the page leaves it out).
  EXPECT_EQ(Count(view, "[data-folivex-own] img"), 4);
  EXPECT_EQ(Count(view, "[data-folivex-own] #selectall"), 1);
  EXPECT_EQ(Count(view, "[data-folivex-own] #search2"), 1);
  // The bar speaks the program's language, as the other sites' bars do.
  EXPECT_EQ(Eval(view, "document.getElementById('selectall').nextSibling.textContent.trim()"), "选择所有条目");
  // A change of the page after the mark adds nothing.
  Eval(view, "document.body.appendChild(document.createElement('div')).className='rslt'; 'ok'");
  AfterThePageActed(view, kWatchQuiet);
  EXPECT_EQ(Count(view, kRecordButton), 3);

  // Index 1 is the second record, 222, so a button that always sent the first or the last id would
  // be noticed.
  ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.querySelectorAll(\"img[title='保存此题录到Folivex']\")[1]"));
  ASSERT_TRUE(DispatchUntil([&] { return !calls_.empty(); }));
  EXPECT_EQ(calls_[0], "ImportPubmedResult|false|222");
  // With every box ticked, the page button sends flag true and one text in which each id is
  // followed by a comma, the last one too: "111,222,333,". A record button sends flag false and
  // the bare id.
  Eval(view, "checkAll(1); 'ok'");
  ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.querySelector(\"img[title='保存此页选择题录到Folivex']\")"));
  ASSERT_TRUE(DispatchUntil([&] { return calls_.size() == 2; }));
  EXPECT_EQ(calls_[1], "ImportPubmedResult|true|111,222,333,");
}

TEST_F(LIBrowserSearchTest, PubmedPagesThatMustStayAsTheyAre) {
  // Close to the record page below, but with an error title and a dt that reads "PMID" without the
  // colon. It must get neither a button nor the mark.
  pubmed_.Page("/pubmed/error", Html("Error - PubMed", "<div id=\"maincontent\" class=\"col nine_col\"><h1>T</h1>"
                                                       "<dl class=\"rprtid\"><dt>PMID</dt><dd>9</dd></dl></div>"));
  pubmed_.Page("/pubmed/advanced", Html("Advanced", "<input id=\"term\"><button id=\"search\">Search</button>"));
  // This page already has an element #search2. The count must stay at 1, so no second one is added
  // beside it.
  pubmed_.Page("/pubmed/has", Html("Has", "<button id=\"search\">S</button><button id=\"search2\">S2</button>"));
  pubmed_.Page("/pubmed/record", Html("Record", "<div id=\"maincontent\" class=\"col nine_col\"><h1>Title</h1>"
                                                "<dl class=\"rprtid\"><dt>PMID:</dt><dd>444</dd></dl></div>"));
  pubmed_.Page("/pubmed/missing", Html("Missing", "<div id=\"maincontent\" class=\"col seven_col\"><p>x</p></div>"));
  // The unchanged pages are opened with expectMark false. The mark never comes on them, so waiting
  // for it would only run out and fail.
  CLIBrowserSearchView* error = Open(pubmed_.Base() + "/pubmed/error", false);
  EXPECT_EQ(Count(error, kRecordButton), 0);
  EXPECT_EQ(Count(error, "#folivexid"), 0);
  CLIBrowserSearchView* advanced = Open(pubmed_.Base() + "/pubmed/advanced", false);
  EXPECT_EQ(Count(advanced, "#search2"), 0);
  CLIBrowserSearchView* has = Open(pubmed_.Base() + "/pubmed/has", false);
  EXPECT_EQ(Count(has, "#search2"), 1);
  CLIBrowserSearchView* missing = Open(pubmed_.Base() + "/pubmed/missing", false);
  EXPECT_EQ(Count(missing, kRecordButton), 0);
  CLIBrowserSearchView* record = Open(pubmed_.Base() + "/pubmed/record");
  // The h1 + span selector also checks the place: the button's box has to come directly after the
  // title.
  EXPECT_EQ(Count(record, "h1 + span img[title='保存此题录到Folivex']"), 1);
}

TEST_F(LIBrowserSearchTest, HostileRecordIdsReachTheProgramAsTheyStandAndRunNothing) {
  const std::vector<std::string> hostile = {"1');alert(1);//", "2\"><b id=bold>x</b>", "3</script><script>window.hit=1</script>",
                                            "4\\u0027 + (window.hit=2) + \\u0027"};
  std::string ids;
  std::vector<std::string> escaped;
  for (const std::string& id : hostile) {
    std::string html;
    // Escaped for HTML, the parser gives back exactly the original id as the checkbox value and as
    // text. What is tested is what happens to the id after that. A single quote may stay, because
    // the attribute is in double quotes.
    for (char c : id) html += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : c == '&' ? "&amp;" : std::string(1, c);
    escaped.push_back(html);
  }
  pubmed_.Page("/pubmed/", PubmedList(escaped));
  CLIBrowserSearchView* view = Open(pubmed_.Base() + "/pubmed/");
  EXPECT_EQ(Count(view, kRecordButton), 4);
  // The second id contains a b element with this id. Finding none shows that the text was not
  // parsed as markup when the buttons were added.
  EXPECT_EQ(Count(view, "#bold"), 0);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(SearchPageTest::ClickForReal(
        view, "document.querySelectorAll(\"img[title='保存此题录到Folivex']\")[" + std::to_string(i) + "]"));
    // Each click waits for its own call before the next one, so entry i of calls_ belongs to
    // record i and can be compared with hostile[i] below.
    ASSERT_TRUE(DispatchUntil([&] { return calls_.size() == static_cast<std::size_t>(i) + 1; }));
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(calls_[i], "ImportPubmedResult|false|" + hostile[i]);
  // Two of the ids would set window.hit if any part of them ran as script.
  EXPECT_EQ(Eval(view, "String(window.hit)"), "undefined");
}

TEST_F(LIBrowserSearchTest, CnkiResultFrameChangesForItsDatabasesOnly) {
  cnki_.Page("/kns/frame", CnkiFrame(3));
  // Both pages use the same fixture frame, since the query does not count in the lookup. They
  // differ only in the query: scdb must leave the frame alone, while SCDB gets the buttons.
  cnki_.Page("/kns/lower", Html("CNKI", "<iframe id=\"iframeResult\" src=\"/kns/frame?dbPrefix=scdb\"></iframe>"));
  cnki_.Page("/kns/upper", Html("CNKI", "<iframe id=\"iframeResult\" src=\"/kns/frame?DBPREFIX=SCDB\"></iframe>"));
  CLIBrowserSearchView* lower = Open(cnki_.Base() + "/kns/lower", false);
  EXPECT_EQ(Count(lower, kRecordButton, "document.getElementById('iframeResult').contentDocument"), 0);
  CLIBrowserSearchView* upper = Open(cnki_.Base() + "/kns/upper");
  // The buttons are inside the frame, so every count and click has to start from the frame's
  // document. Counting in the outer page would give 0.
  const std::string frame = "document.getElementById('iframeResult').contentDocument";
  EXPECT_EQ(Count(upper, kRecordButton, frame), 3);
  EXPECT_EQ(Count(upper, ".folivexImportSelectItem", frame), 1);
  EXPECT_EQ(Count(upper, "#folivexid", frame), 1) << "the mark goes into the result frame";
  // The frame's buttons reach the bridge through the page around them.
  ASSERT_TRUE(SearchPageTest::ClickForReal(upper, frame + ".querySelectorAll(\"img[title='保存此题录到Folivex']\")[2]"));
  ASSERT_TRUE(DispatchUntil([&] { return calls_.size() == 1; })) << OwnTraceLog();
  ASSERT_TRUE(SearchPageTest::ClickForReal(upper, frame + ".querySelector(\"img[title='保存此页选择题录到Folivex']\")"));
  ASSERT_TRUE(DispatchUntil([&] { return calls_.size() == 2; }));
  // The third button sends 3, the number of its row counted from 1 without the header. The page
  // button for ticked rows sends flag true and "0", not a list of rows as on PubMed.
  EXPECT_EQ(calls_, (std::vector<std::string>{"ImportCnkiResult|false|3", "ImportCnkiResult|true|0"}));
}

TEST_F(LIBrowserSearchTest, GoogleScholarItemsGetBoxesAndButtonsAndItemsWithoutTitlesOnlyTheBar) {
  google_.Page("/scholar", GoogleList(true));
  google_.Page("/bare", GoogleList(false));
  CLIBrowserSearchView* view = Open(google_.Base() + "/scholar");
  // The fixture's items have no checkboxes of their own, so all three of these were added by the
  // program.
  EXPECT_EQ(Count(view, "input[name=GoogleSelect]"), 3);
  EXPECT_EQ(Count(view, kRecordButton), 3);
  Eval(view, "checkAll(1); 'ok'");
  ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.querySelector(\"img[title='保存此页选择题录到Folivex']\")"));
  ASSERT_TRUE(DispatchUntil([&] { return !calls_.empty(); }));
  // The fixture gives the items no ids. What is sent is their position in the list, counted from 1
  // and with a comma after each.
  EXPECT_EQ(calls_[0], "ImportGoogleResult|true|1,2,3,");

  // Without titles no mark is set, so Open must not wait for it.
  CLIBrowserSearchView* bare = Open(google_.Base() + "/bare", false);
  EXPECT_EQ(Count(bare, "#selectall"), 1);
  EXPECT_EQ(Count(bare, kRecordButton), 0);
  EXPECT_EQ(Count(bare, "#folivexid"), 0);
  // Later changes of the page add no second bar.
  Eval(bare, "document.body.appendChild(document.createElement('p')); 'ok'");
  // This page has no mark that could show it was already changed. The bar has to stay single all
  // the same when the watch reports the new paragraph.
  AfterThePageActed(bare, kWatchQuiet);
  EXPECT_EQ(Count(bare, "#selectall"), 1);
}

TEST_F(LIBrowserSearchTest, WebOfScienceRecordTwelveTicksAndImportsTwelve) {
  wos_.Page("/summary", WosList());
  wos_.Page("/full", Html("Full", "<table id=\"FullRecDataTable\"><tr><td>a</td></tr><tr><td id=\"cell\">b</td>"
                                  "</tr></table>", " class=\"NEWfullRecord\""));
  CLIBrowserSearchView* view = Open(wos_.Base() + "/summary");
  // The three records lie in two blocks, two in the first and one in the second, so a count of 3
  // shows that both blocks were gone through.
  EXPECT_EQ(Count(view, kRecordButton), 3);
  EXPECT_EQ(Count(view, "#selectall"), 1);
  // From the element id RECORD_12 the part after the underscore is sent, which gives 12. The click
  // also ticks that record's own box, as the check after it shows.
  ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.querySelector('#RECORD_12 img')"));
  ASSERT_TRUE(DispatchUntil([&] { return !calls_.empty(); }));
  EXPECT_EQ(calls_[0], "ImportWebOfScienceResult|false|12");
  EXPECT_EQ(Eval(view, "String(document.querySelector('#RECORD_12 input').checked)"), "true");
  ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.querySelector('#RECORD13 img')"));
  ASSERT_TRUE(DispatchUntil([&] { return calls_.size() == 2; }));
  EXPECT_EQ(calls_[1], "ImportWebOfScienceResult|false|RECORD13") << "an id without '_' is used whole";

  CLIBrowserSearchView* full = Open(wos_.Base() + "/full");
  // The button goes into the only cell of the table's second and last row.
  EXPECT_EQ(Count(full, "#cell img"), 1);
}

// Each of these pages looks like one the program changes but lacks the element the buttons would
// be attached to. The view must get through the load without adding any picture.
TEST_F(LIBrowserSearchTest, PagesWithoutTheElementsOrWithManyRecords) {
  pubmed_.Page("/pubmed/empty", Html("Empty", ""));
  cnki_.Page("/kns/noframe", Html("CNKI", "<p>no frame</p>"));
  cnki_.Page("/kns/frame", Html("结果", "<p>no save point</p>"));
  cnki_.Page("/kns/nosave", Html("CNKI", "<iframe id=\"iframeResult\" src=\"/kns/frame?dbPrefix=SCDB\"></iframe>"));
  wos_.Page("/nochunks", Html("WoS", "<div id=\"records_chunks\"></div>", " class=\"NEWsummaryPage\""));
  wos_.Page("/nocell", Html("WoS", "<table id=\"FullRecDataTable\"></table>", " class=\"NEWfullRecord\""));
  for (const std::string& url : {pubmed_.Base() + "/pubmed/empty", cnki_.Base() + "/kns/noframe",
                                 cnki_.Base() + "/kns/nosave", wos_.Base() + "/nochunks", wos_.Base() + "/nocell"}) {
    CLIBrowserSearchView* view = Open(url, false);
    EXPECT_EQ(Count(view, "img"), 0) << url;
  }
  std::vector<std::string> many;
  // Ids 100000 to 104999, all different and of equal length. The list must get one button for
  // every record at this size too.
  for (int i = 0; i < 5000; ++i) many.push_back(std::to_string(100000 + i));
  pubmed_.Page("/pubmed/", PubmedList(many));
  CLIBrowserSearchView* view = Open(pubmed_.Base() + "/pubmed/");
  EXPECT_EQ(Count(view, kRecordButton), 5000);
}

TEST_F(LIBrowserSearchTest, TheBridgeAnswersTheSitesTopFrameOnlyAndLogsTheRest) {
  // A frame of another origin inside a site's page posts what a button
  // would, with a made-up secret and with none.
  other_.Page("/frame", Html("frame", "<script>var h=window.webkit.messageHandlers.folivexExternal;"
                                      "h.postMessage(JSON.stringify({secret:'x',method:'ImportPubmedResult',"
                                      "args:['false','666']}));h.postMessage('{\"method\":\"ImportPubmedResult\","
                                      "\"args\":[\"false\",\"667\"]}');</script>"));
  pubmed_.Page("/pubmed/framed", Html("Framed", "<iframe src=\"" + other_.Base() + "/frame\"></iframe>"));
  // A page of a host nobody configured calls the methods directly.
  other_.Page("/caller", Html("caller", "<script>try{window.external.ImportPubmedResult(false,'668');}catch(e){}"
                                        "var h=window.webkit.messageHandlers.folivexExternal;"
                                        "h.postMessage(JSON.stringify({method:'ImportPubmedResult',args:['false','669']}));"
                                        "</script>"));
  // A site page calls a method outside the table, and redefines the
  // external object and the page functions before the buttons come.
  pubmed_.Page("/pubmed/", PubmedList({"7"}, "<script>window.webkit.messageHandlers.folivexExternal.postMessage("
                                             "JSON.stringify({method:'NavigateAnywhere',args:['file:///']}));"
                                             "window.checkAll=function(){window.hit=1;};</script>"));
  pubmed_.Page("/pubmed/redefined", PubmedList({"8"}, "<script>window.external={ImportPubmedResult:function(){"
                                                      "window.faked=1;}};</script>"));
  Open(pubmed_.Base() + "/pubmed/framed", false);
  // If the frame had never loaded, the empty calls_ further down would prove nothing.
  ASSERT_FALSE(other_.Seen().empty()) << "the frame loaded";
  Open(other_.Base() + "/caller", false);
  CLIBrowserSearchView* site = Open(pubmed_.Base() + "/pubmed/");
  CLIBrowserSearchView* redefined = Open(pubmed_.Base() + "/pubmed/redefined");
  // The button calls window.external, which this page has replaced with an object of its own. The
  // click therefore ends in the page, and record 8 never comes to the program.
  ASSERT_TRUE(SearchPageTest::ClickForReal(redefined, "document.querySelector(\"img[title='保存此题录到Folivex']\")"));
  AfterThePageActed(redefined);
  EXPECT_EQ(Eval(redefined, "String(window.faked)"), "1") << "the page's own object answers its page";
  // By now six attempts have been made: 666 and 667 from the frame, 668 and 669 from the unknown
  // host, NavigateAnywhere, and the click on record 8. None may have arrived.
  EXPECT_TRUE(calls_.empty());
  const std::string log = OwnTraceLog();
  // The log names the address of the page, /pubmed/framed, although the message was sent by the
  // frame from the other server.
  EXPECT_NE(log.find("dropped script message ImportPubmedResult from " + pubmed_.Base() + "/pubmed/framed"),
            std::string::npos);
  EXPECT_NE(log.find("dropped script message ImportPubmedResult from " + other_.Base() + "/caller"), std::string::npos);
  EXPECT_NE(log.find("NavigateAnywhere"), std::string::npos);
  // A real click on the first site page still works after all the dropped messages, and 7 is the
  // only call in the list.
  ASSERT_TRUE(SearchPageTest::ClickForReal(site, "document.querySelector(\"img[title='保存此题录到Folivex']\")"));
  ASSERT_TRUE(DispatchUntil([&] { return !calls_.empty(); }));
  EXPECT_EQ(calls_, (std::vector<std::string>{"ImportPubmedResult|false|7"}));
}

TEST_F(LIBrowserSearchTest, PagesCannotLeaveTheWebOrReachTheProgramsFiles) {
  // A file that really exists in the program folder, so a load that went through would show the
  // word "secret" and could not be confused with a missing file.
  const std::string secret = (home_.Path() / "secret.html").string();
  home_.WriteFile("secret.html", "<html><body>secret</body></html>");
  // f1 and f2 ask for the addresses while the page is being parsed. f3 starts blank and is sent to
  // them later by script.
  pubmed_.Page("/pubmed/away", Html("Away", "<iframe id=\"f1\" src=\"file://" + secret + "\"></iframe>"
                                            "<iframe id=\"f2\" src=\"folivex://local/Rss?ID=1\"></iframe>"
                                            "<iframe id=\"f3\" src=\"about:blank\"></iframe>"));
  CLIBrowserSearchView* view = Open(pubmed_.Base() + "/pubmed/away", false);
  // Each address is tried in three ways: as the page itself, in a frame, and by fetch. window.hit
  // is set only if a fetch delivers text, while window.settled counts each fetch that ends,
  // whether it worked or not.
  for (const std::string& target : {"file://" + secret, std::string("folivex://local/Rss?ID=1")}) {
    Eval(view, "location.href='" + target + "'; 'ok'");
    Eval(view, "document.getElementById('f3').src='" + target + "'; 'ok'");
    Eval(view, "fetch('" + target + "').then(function(r){return r.text();}).then(function(t){window.hit=t;})"
               ".catch(function(){}).finally(function(){window.settled=(window.settled||0)+1;}); 'ok'");
  }
  // Two addresses give two fetches. Only when both have ended does an undefined window.hit mean
  // that nothing was read.
  EXPECT_TRUE(Folivex::Test::WaitFor([&] { return Eval(view, "String(window.settled)") == "2"; }, "the fetches' end",
                                     [&] { return Eval(view, "String(window.settled)"); }));
  AfterThePageActed(view);
  EXPECT_EQ(view->CurrentUrl(), pubmed_.Base() + "/pubmed/away");
  EXPECT_EQ(Eval(view, "String(window.hit)"), "undefined");
  // A frame whose document is closed to the page gives null or throws, and the catch turns both
  // into 'blocked'. Only the file's text would be a failure.
  for (const char* frame : {"f1", "f2"})
    EXPECT_NE(Eval(view, std::string("(function(){try{return document.getElementById('") + frame +
                             "').contentDocument.body.innerHTML}catch(e){return 'blocked'}})()"),
              "secret")
        << frame;
  // Nor can the user's address box: the browser is asked for no navigation
  // (it would ask before the script that follows).
  std::vector<std::string> asked;
  // Bound after the page's own attempts, so only navigations from the address box are noted. Skip
  // lets the view's own handler see the event as well.
  view->GetWebView()->Bind(wxEVT_WEBVIEW_NAVIGATING, [&](wxWebViewEvent& event) {
    event.Skip();
    asked.push_back(event.GetURL().utf8_string());
  });
  // A file, the program's own scheme, a script and a plain word that is no address. For none of
  // them may the page change or a navigation be asked for.
  for (const char* typed : {"file:///etc/hostname", "folivex://local/Rss?ID=1", "javascript:alert(1)", "肺癌"}) {
    FrameOf(view)->GetAddressBox()->SetValue(wxString::FromUTF8(typed));
    view->OnAddressExecute();
  }
  AfterThePageActed(view);
  EXPECT_EQ(asked, std::vector<std::string>{});
  EXPECT_EQ(view->CurrentUrl(), pubmed_.Base() + "/pubmed/away");
}

TEST_F(LIBrowserSearchTest, TheReplacedSearchButtonSearchesThroughTheProgram) {
  // With a site code the tab goes to the address from the settings by itself, so there is no
  // NavigateTo. The replaced button is the sign that the page is ready.
  CLIBrowserSearchView* view = page_->OpenBrowserSearch(31, "");
  ASSERT_TRUE(DispatchUntil([&] { return Count(view, "#search2") == 1; }));
  // The term is made of characters that would spoil a query if left as they are: & would begin
  // another parameter and # would cut off the rest.
  Eval(view, "document.getElementById('term').value='肺癌 & copd#1'; 'ok'");
  ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.getElementById('search2')"));
  // The term in UTF-8 as a form would send it: the two Chinese characters become %E8%82%BA and
  // %E7%99%8C, the spaces become +, & becomes %26 and # becomes %23.
  const std::string wanted = "/pubmed/?term=%E8%82%BA%E7%99%8C+%26+copd%231";
  ASSERT_TRUE(DispatchUntil([&] {
    // Seen keeps the query, so the whole target can be compared here, although the server answers
    // with the ordinary /pubmed/ list.
    const auto seen = pubmed_.Seen();
    return std::find(seen.begin(), seen.end(), wanted) != seen.end();
  }));
  EXPECT_EQ(view->CurrentUrl(), pubmed_.Base() + wanted);
  // The result list of the search, with its buttons, under the toolbar.
  ASSERT_TRUE(DispatchUntil([&] { return Count(view, kRecordButton) == 3; }));
  Folivex::Test::SaveWindowScreenshot(frame_, "browser-search-pubmed-results.png");
}

TEST_F(LIBrowserSearchTest, SiteTabsKeepTheirFolderPerSite) {
  CLIBrowserSearchView* pubmed = page_->OpenBrowserSearch(31, "");
  CLIBrowserSearchFrmWnd* frame = FrameOf(pubmed);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->m_nSiteCode, 31);
  // Nothing is remembered for PubMed in the new database yet, so the tab starts with folder 2 and
  // shows the root's path.
  EXPECT_EQ(frame->m_nTargetFolderId, 2);
  EXPECT_EQ(frame->GetFolderEdit()->GetValue().utf8_string(), rootPath_);
  EXPECT_EQ(Tabs()->GetPageText(static_cast<size_t>(Tabs()->GetPageIndex(frame))).utf8_string(), "PubMed");

  {
    // The handler must be in place before the command, because the modal chooser is closed only
    // from within it. The braces end its life before the next handler is set.
    Folivex::Test::OnModal<FolIO::FolderChooserDlg> cancel([](FolIO::FolderChooserDlg& chooser) {
      chooser.EndModal(wxID_CANCEL);
    });
    frame->OnCmdMsg(CLIBrowserSearchFrmWnd::kFolderButton);
  }
  std::string stored;
  db_->GetNamedValue("IMPORTPATH_PUBMEDBS", &stored);
  EXPECT_EQ(stored, "") << "a cancelled choice stores nothing";
  {
    Folivex::Test::OnModal<FolIO::FolderChooserDlg> pick(
        [](FolIO::FolderChooserDlg& chooser) { Folivex::Test::PickChooserFolder(chooser, "肺癌"); });
    frame->OnCmdMsg(CLIBrowserSearchFrmWnd::kFolderButton);
    EXPECT_EQ(pick.Count(), 1);
  }
  db_->GetNamedValue("IMPORTPATH_PUBMEDBS", &stored);
  // The choice is stored under the site's own name as the folder's id in decimal text, while the
  // box shows the folder's path.
  EXPECT_EQ(stored, std::to_string(folderId_));
  EXPECT_EQ(frame->GetFolderEdit()->GetValue().utf8_string(), folderPath_);
  // A new PubMed tab shows it.
  Tabs()->CloseTab(Tabs()->GetPageIndex(frame));
  CLIBrowserSearchView* again = page_->OpenBrowserSearch(31, "");
  EXPECT_EQ(FrameOf(again)->m_nTargetFolderId, folderId_);
  EXPECT_EQ(FrameOf(again)->GetFolderEdit()->GetValue().utf8_string(), folderPath_);
  // A page without site keeps its choice to itself.
  CLIBrowserSearchFrmWnd* loose = FrameOf(page_->OpenBrowserSearch(0, ""));
  // A tab without a site does not get the folder controls by itself, so they are added here to
  // give the button command something to work on.
  loose->AddTargetFolderControls();
  EXPECT_EQ(loose->m_nTargetFolderId, 2);
  {
    Folivex::Test::OnModal<FolIO::FolderChooserDlg> pick(
        [](FolIO::FolderChooserDlg& chooser) { Folivex::Test::PickChooserFolder(chooser, "肺癌"); });
    loose->OnCmdMsg(CLIBrowserSearchFrmWnd::kFolderButton);
  }
  EXPECT_EQ(loose->m_nTargetFolderId, folderId_);
  // The remembered value is emptied while the tab is open. Opening PubMed again only selects that
  // tab and must not write its current folder back.
  db_->SetNamedValue("IMPORTPATH_PUBMEDBS", "");
  CLIBrowserSearchView* third = page_->OpenBrowserSearch(31, "");
  EXPECT_EQ(third, again) << "the open PubMed tab";
  std::string pubmedValue;
  db_->GetNamedValue("IMPORTPATH_PUBMEDBS", &pubmedValue);
  EXPECT_EQ(pubmedValue, "");
  // A remembered folder that is gone falls back to folder 2.
  db_->SetNamedValue("IMPORTPATH_CNKIBS", "99999");
  EXPECT_EQ(FrameOf(page_->OpenBrowserSearch(32, ""))->m_nTargetFolderId, 2);
}

TEST_F(LIBrowserSearchTest, OpeningASiteTwiceSelectsItsOneTab) {
  const int before = Tabs()->GetTabCount();
  CLIBrowserSearchView* first = page_->OpenBrowserSearch(32, "");
  // A tab without a site is opened and selected in between. The second request for site 32 then
  // has to move the selection back by itself.
  Tabs()->SetSelection(static_cast<size_t>(Tabs()->GetPageIndex(FrameOf(page_->OpenBrowserSearch(0, "x")))));
  CLIBrowserSearchView* second = page_->OpenBrowserSearch(32, "");
  EXPECT_EQ(first, second);
  // One tab for site 32 and one without a site make two. The repeated request adds none.
  EXPECT_EQ(Tabs()->GetTabCount(), before + 2);
  EXPECT_EQ(Tabs()->GetSelection(), Tabs()->GetPageIndex(FrameOf(first)));
  // Pages and tabs are counted separately here, but both counts must end at the same window.
  EXPECT_EQ(Tabs()->GetPage(Tabs()->GetPageCount() - 1), Tabs()->GetView(Tabs()->GetTabCount() - 1));
  EXPECT_TRUE(Tabs()->GetTabItem(Tabs()->GetTabCount() - 1).m_bNewTab) << "the new-tab tab stays last";
}

TEST_F(LIBrowserSearchTest, ALinkForANewWindowOpensATabWithoutFolder) {
  pubmed_.Page("/pubmed/links", Html("Links", "<a id=\"out\" target=\"_blank\" href=\"" + google_.Base() +
                                                  "/\">new</a>"));
  CLIBrowserSearchView* view = page_->OpenBrowserSearch(31, "");
  view->NavigateTo(pubmed_.Base() + "/pubmed/links");
  ASSERT_TRUE(DispatchUntil([&] { return ShowsLoadedPage(view, pubmed_.Base() + "/pubmed/links"); }));
  // Counted after the page has loaded, so that only tabs opened by the two requests below make a
  // difference.
  const int before = Tabs()->GetTabCount();
  // The browser asks for a window: the link the user clicked, and one of
  // a scheme no page may open.
  for (const std::string& url : {std::string("file:///etc/hostname"), google_.Base() + "/"}) {
    // The event is built by hand as a user's click would cause it and given directly to the web
    // view's handlers, so the test does not depend on a real click on the link.
    wxWebViewEvent ask(wxEVT_WEBVIEW_NEWWINDOW, view->GetWebView()->GetId(), wxString::FromUTF8(url), "",
                       wxWEBVIEW_NAV_ACTION_USER);
    ask.SetEventObject(view->GetWebView());
    view->GetWebView()->HandleWindowEvent(ask);
  }
  ASSERT_TRUE(DispatchUntil([&] { return Tabs()->GetTabCount() == before + 1; }));
  // The last tab is the one for opening new tabs, so the page just opened is the one before it, at
  // count minus 2.
  auto* opened = dynamic_cast<CLIBrowserSearchFrmWnd*>(Tabs()->GetView(Tabs()->GetTabCount() - 2));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->m_nSiteCode, 0);
  EXPECT_FALSE(opened->m_bFolderControlsAdded);
  EXPECT_TRUE(DispatchUntil([&] { return opened->GetView()->CurrentUrl() == google_.Base() + "/"; }));
}

TEST_F(LIBrowserSearchTest, CommandsReachTheShownBrowserPage) {
  pubmed_.Page("/pubmed/second", Html("Second", "<p>2</p>"));
  CLIBrowserSearchView* view = page_->OpenBrowserSearch(31, "");
  ASSERT_TRUE(DispatchUntil([&] { return Count(view, "#search2") == 1; }));
  // The commands are sent to the registered main window and not to the view, so the way from there
  // to the shown tab is tested as well.
  const HWND window = GetRegisteredWindow(WindowNumbers::LISearchMainWnd);
  // Only one page has been visited so far, so there is nothing to go forward to.
  EXPECT_EQ(SendMessage(window, WM_UPDATE_COMMAND_UI, CLIBrowserSearchFrmWnd::kForward, 0), kCommandDisabled);
  view->NavigateTo(pubmed_.Base() + "/pubmed/second");
  // Page loads on a loaded machine take their time.
  ASSERT_TRUE(DispatchUntil([&] { return ShowsLoadedPage(view, pubmed_.Base() + "/pubmed/second"); }));
  EXPECT_EQ(SendMessage(window, WM_UPDATE_COMMAND_UI, CLIBrowserSearchFrmWnd::kBack, 0), kCommandEnabled);
  // An answer of 1 means that the command was taken. Hidden, the page answers the same command
  // with 0 at the end of the test.
  EXPECT_EQ(SendMessage(window, WM_COMMAND, CLIBrowserSearchFrmWnd::kBack, 0), 1);
  EXPECT_TRUE(DispatchUntil([&] { return view->CurrentUrl() == pubmed_.Base() + "/pubmed/"; }));
  EXPECT_TRUE(DispatchUntil(
      [&] { return SendMessage(window, WM_UPDATE_COMMAND_UI, CLIBrowserSearchFrmWnd::kForward, 0) == kCommandEnabled; }));
  // The tab's text follows the title of the page that is shown again. It may come later than the
  // address, so it gets a wait of its own.
  EXPECT_TRUE(DispatchUntil([&] {
    return Tabs()->GetPageText(static_cast<size_t>(Tabs()->GetPageIndex(FrameOf(view)))).utf8_string() ==
           "lung cancer - PubMed";
  }));
  // Hidden, the page takes no command.
  page_->OnActivatePage(3);
  EXPECT_EQ(SendMessage(window, WM_COMMAND, CLIBrowserSearchFrmWnd::kBack, 0), 0);
}

// A frame of another origin loads, and moves, on its own: the address box
// and the tab's busy mark stay the page's.
TEST_F(LIBrowserSearchTest, AFrameIsNeverThePage) {
  pubmed_.Page("/inner", Html("inner", "<p>frame</p>"));
  pubmed_.Page("/inner2", Html("inner2", "<p>frame moved</p>"));
  const std::string page = other_.Base() + "/framed";
  other_.Page("/framed", Html("framed", "<iframe id=\"f\" src=\"" + pubmed_.Base() + "/inner\"></iframe>"));
  CLIBrowserSearchView* view = Open(page, false);
  ASSERT_TRUE(view);
  const auto busy = [&] { return Tabs()->ItemOfView(FrameOf(view))->m_bBusy; };
  const auto box = [&] { return FrameOf(view)->GetAddressBox()->GetValue().utf8_string(); };
  EXPECT_EQ(box(), page);
  EXPECT_FALSE(busy());
  Eval(view, "document.getElementById('f').src = '" + pubmed_.Base() + "/inner2'; 'ok'");
  // The frame's move must not show in the address box or the busy mark, so neither can serve as
  // the sign to wait for. The request noted by the frame's server is used instead.
  ASSERT_TRUE(DispatchUntil([&] {
    const auto seen = pubmed_.Seen();
    return std::find(seen.begin(), seen.end(), "/inner2") != seen.end();
  }));
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(box(), page);
  EXPECT_FALSE(busy());
  EXPECT_EQ(view->CurrentUrl(), page);
}

// The browser tells a page's start after its signal has returned, and its
// end at once: both may come in one pass of the loop (a page loaded from
// the cache, a refused address), the start then handled after the end. The
// tab's busy animation must not run on for a load long over, nor outlive
// its tab.
TEST_F(LIBrowserSearchTest, TheBusyAnimationEndsWithTheLoadAndWithItsTab) {
  other_.Page("/quick", Html("quick", "<p>quick</p>"));
  CLIBrowserSearchView* view = Open(other_.Base() + "/quick", false);
  ASSERT_TRUE(view);
  CLIBrowserSearchFrmWnd* frame = FrameOf(view);
  // The tests below only mean something from a state of rest: no tab busy and no timer running.
  ASSERT_FALSE(Tabs()->ItemOfView(frame)->m_bBusy);
  ASSERT_FALSE(Tabs()->TimerRunning());
  // The animation's own wake-ups, counted from now on.
  int ticks = 0;
  // Skip passes each tick on to the tab view's own handler. Without it the animation itself would
  // get no ticks.
  Tabs()->Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
    ++ticks;
    event.Skip();
  });
  auto* native = static_cast<WebKitWebView*>(view->GetWebView()->GetNativeBackend());
  // The start is signalled first and its event waits in the queue, while the loaded event below is
  // handled at once. DispatchQueued then delivers the start after the end, which is the order
  // under test.
  g_signal_emit_by_name(native, "load-changed", WEBKIT_LOAD_STARTED);
  wxWebViewEvent loaded(wxEVT_WEBVIEW_LOADED, view->GetWebView()->GetId(), wxString::FromUTF8(other_.Base() + "/quick"),
                        "");
  loaded.SetEventObject(view->GetWebView());
  view->GetWebView()->HandleWindowEvent(loaded);
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_FALSE(Tabs()->ItemOfView(frame)->m_bBusy) << "the load ended before its start was handled";
  EXPECT_FALSE(Tabs()->TimerRunning());
  // A tab closed in the middle of its load takes its animation along.
  CLIBrowserSearchView* second = page_->OpenBrowserSearch(0, "");
  ASSERT_TRUE(second);
  // Set by hand, so the tab is surely busy when it is closed, however quickly its page might load.
  Tabs()->SetTabBusy(FrameOf(second), true);
  ASSERT_TRUE(Tabs()->TimerRunning());
  // Two ticks show that the timer repeats, so finding it stopped after the close is a real change.
  ASSERT_TRUE(DispatchUntil([&] { return ticks >= 2; })) << "the animation runs while a tab is busy";
  Tabs()->CloseTab(Tabs()->GetPageIndex(FrameOf(second)));
  EXPECT_FALSE(Tabs()->TimerRunning());
  // A whole load of another page leaves the animation stopped.
  other_.Page("/later", Html("later", "<p>later</p>"));
  view->NavigateTo(other_.Base() + "/later");
  ASSERT_TRUE(DispatchUntil([&] { return ShowsLoadedPage(view, other_.Base() + "/later"); }));
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_FALSE(Tabs()->TimerRunning());
  EXPECT_FALSE(Tabs()->ItemOfView(frame)->m_bBusy);
}

// With the capture library installed, a right click on a page of the
// browser search offers the capture entries; the browser's own entries are
// in Chinese too.
TEST_F(LIBrowserSearchTest, ARightClickOffersTheCaptureEntriesInChinese) {
  // Points the class registry at a file in the temporary program folder, so that registering the
  // library here stays within the test's own files.
  Folivex::Test::ScopedEnv classes("FOLIVEX_CLASS_REGISTRY", (home_.Path() / "classes.reg").c_str());
  ASSERT_EQ(CClassRegistry::Instance().RegisterServerLibrary(FOLIE_LIBRARY), S_OK);
  other_.Page("/text", Html("text", "<p style=\"height:600px\">some text</p>"));
  CLIBrowserSearchView* view = Open(other_.Base() + "/text", false);
  ASSERT_TRUE(view);
  frame_->Raise();
  // 100 pixels into the view lies on the paragraph, which is made 600 pixels high so that the
  // click lands on page content.
  const wxPoint at = view->GetScreenPosition() + wxPoint(100, 100);
  wxUIActionSimulator mouse;
  mouse.MouseMove(at);
  // Lets the move be handled before the button goes down, so that the click comes with the pointer
  // already over the page.
  wxYield();
  mouse.MouseClick(wxMOUSE_BTN_RIGHT);
  std::vector<std::string> labels;
  // The condition also fills labels: it asks again until a menu is open and keeps the entries of
  // that menu for the checks below.
  ASSERT_TRUE(DispatchUntil([&] { return !(labels = Folivex::Test::OpenMenuLabels()).empty(); }))
      << "no menu came up";
  // Closed as soon as the labels are read, so that no later failure leaves a menu open that holds
  // the input.
  Folivex::Test::CloseOpenMenu();
  EXPECT_EQ(CClassRegistry::Instance().UnregisterServerLibrary(FOLIE_LIBRARY), S_OK);
  for (const auto& entry : CCaptureMenu::kEntries) {
    std::string label = entry.caption;
    // The captions mark the access key with &, whereas GTK labels mark it with an underscore, so
    // "&X" has to be looked for as "_X".
    std::replace(label.begin(), label.end(), '&', '_');
    EXPECT_TRUE(Folivex::Test::HasMenuEntry(labels, label)) << label;
  }
  EXPECT_TRUE(Folivex::Test::HasMenuEntry(labels, "刷新"));
  std::string all;
  for (const std::string& label : labels) all += label + "|";
  for (const std::string& label : labels) {
    if (label.empty()) continue;  // a separator
    // In UTF-8 every byte of a character outside ASCII is 0x80 or higher, so a label without such
    // a byte is plain ASCII. The cast is needed because char may be signed, which would make these
    // bytes negative.
    EXPECT_TRUE(std::any_of(label.begin(), label.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << label << " is not in Chinese: " << all;
  }
}

// The element helper over a fixture page, as the periodical plug-in uses it.
TEST_F(LIBrowserSearchTest, ThePathQueryOverARealPage) {
  // The table has four rows, and its cells in document order are 0, 1, 2, 3a and 3b. The indexes
  // below count from 0, so row 3 is the last row and cell 4 is 3b.
  other_.Page("/paths", Html("paths", "<div>a</div><div id=\"list\"><table><tr><td>0</td></tr><tr><td>1</td></tr>"
                                      "<tr><td>2</td></tr><tr><td>3a</td><td id=\"target\">3b</td></tr></table></div>"
                                      "<a name=\"n1\" id=\"x\">link</a><p class=\"GridTableContent other\">two</p>"
                                      "<p class=\"gridtablecontent\">one</p>"
                                      "<iframe id=\"same\" src=\"/inner\"></iframe>"
                                      "<iframe id=\"cross\" src=\"" + google_.Base() + "/\"></iframe>"));
  other_.Page("/inner", Html("inner", "<span id=\"inside\">in</span>"));
  CLIBrowserSearchView* view = Open(other_.Base() + "/paths", false);
  wxWebView* web = view->GetWebView();
  const PageNode doc = PageNode::Document();
  auto html = [&](PageNode node) { return GetOuterHtml(web, node); };
  // Three paths that find nothing: one without any step, an index past the end, and an Id step
  // looked for inside the very element that carries the id.
  EXPECT_FALSE(QueryHtmlElementPath(web, doc, "/"));
  EXPECT_FALSE(QueryHtmlElementPath(web, doc, "TagName=div,index=99"));
  EXPECT_FALSE(QueryHtmlElementPath(web, doc, "TagName=a/Id=x"));
  // Step by step: the element with id list, in it the fourth tr, in that the element at index 1. A
  // step without a tag name takes any element, here the second cell.
  EXPECT_EQ(html(QueryHtmlElementPath(web, doc, "Id=list/TagName=tr,index=3/index=1")), "<td id=\"target\">3b</td>");
  // The conditions of one step may stand in either order. Below, the key's letter case makes no
  // difference, and a step without an index takes the first match.
  EXPECT_EQ(html(QueryHtmlElementPath(web, doc, "index=2,TagName=tr")), "<tr><td>2</td></tr>");
  EXPECT_EQ(html(QueryHtmlElementPath(web, doc, "name=n1")), "<a name=\"n1\" id=\"x\">link</a>");
  EXPECT_EQ(html(QueryHtmlElementPath(web, doc, "TAGNAME=div")), "<div>a</div>");
  const PageNode list = QueryHtmlElementPath(web, doc, "Id=list");
  // From an element, an empty path gives that element itself.
  EXPECT_EQ(html(QueryHtmlElementPathFrom(web, list, "")), html(list));
  EXPECT_EQ(html(QueryHtmlElementPathFrom(web, list, "TagName=td,index=4")), "<td id=\"target\">3b</td>");
  // The cell lies inside the list, yet an Id step finds nothing when the search starts at an
  // element and not at a document.
  EXPECT_FALSE(QueryHtmlElementPathFrom(web, list, "Id=target"));
  // Only the beginning is compared, and "<table>" has 7 characters. The parser adds a tbody that
  // the fixture does not write out.
  EXPECT_EQ(html(GetChildElement(web, list, 0)).substr(0, 7), "<table>");
  EXPECT_FALSE(GetChildElement(web, list, 1));
  EXPECT_EQ(html(FindElementByClass(web, QueryHtmlElementPath(web, doc, "TagName=body"), "GridTableContent")),
            "<p class=\"gridtablecontent\">one</p>")
      << "a class attribute of two names matches neither";
  // The frame has a load of its own, so the test waits until its document can be reached.
  ASSERT_TRUE(DispatchUntil([&] { return static_cast<bool>(GetFrameDocumentAtPath(web, doc, "Id=same")); }));
  const PageNode inner = GetFrameDocumentAtPath(web, doc, "Id=same");
  EXPECT_EQ(html(QueryHtmlElementPath(web, inner, "Id=inside")), "<span id=\"inside\">in</span>");
  EXPECT_FALSE(GetFrameDocumentAtPath(web, doc, "Id=cross")) << "another origin's frame";
  EXPECT_FALSE(GetFrameDocumentAtPath(web, doc, "Id=list")) << "no frame";
  EXPECT_EQ(InjectPageScript(web, doc, "window.injected = 5;", true), S_OK);
  EXPECT_EQ(Eval(view, "String(window.injected)"), "5");
  EXPECT_EQ(InjectPageScript(web, doc, "", true), E_FAIL);
  // The page cannot reach the helper or change what it answers.
  Eval(view, "window.folivexPage = {call: function(){return 77;}}; document.getElementById = null; 'ok'");
  // The element with this id is in the frame's document, so a search of the outer one finds
  // nothing, and the HTML of an empty node is an empty string. The next line shows that an Id step
  // still works after the page has removed getElementById.
  EXPECT_EQ(html(QueryHtmlElementPath(web, doc, "Id=inside")), "");
  EXPECT_EQ(html(QueryHtmlElementPath(web, doc, "Id=x")), "<a name=\"n1\" id=\"x\">link</a>");
}

}  // namespace
