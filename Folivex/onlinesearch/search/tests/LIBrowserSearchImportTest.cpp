// The browser search's imports in real web views over fixture pages on
// 127.0.0.1, with a real database: the engine's test plug-in stands in for
// the PubMed, CNKI and Google Scholar plug-ins (it imports three records,
// the text it was handed as the first one's remark), and Web of Science's
// export is faked by servers of its own for the application and the
// export host.

#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"
#include "Folivex/onlinesearch/search/tests/BrowserPageWait.h"
#include "Folivex/onlinesearch/search/tests/RealClick.h"
#include "Folivex/onlinesearch/search/tests/SearchPageSetup.h"

#include <atomic>
#include <memory>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/tests/SqlFixtures.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/search/BrowserCookies.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchFrmWnd.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/TextCodec.h"
#include "Platform/WindowMessages.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/CatchSite.h"
#include "tests/support/ChooserFolderPick.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/ToolkitLogCatcher.h"
#include "tests/support/WaitDeadline.h"
#include "tests/support/WebViewScript.h"
#include "tests/support/WebViewWaits.h"
#include "tests/support/WindowManager.h"

namespace {

using Folivex::Test::DispatchUntil;
using Folivex::Test::OnModal;

using SearchPageTest::OwnTraceLog;
using SearchPageTest::ShowsLoadedPage;

// The environment value for one test.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnvironment() { unsetenv(name_); }

 private:
  const char* name_;
};

// One host's pages and posts; every request is noted.
class FixtureSite {
 public:
  struct Seen {
    std::string method, target, body, cookie;
  };
  using PostAnswer = std::function<void(const httplib::Request&, httplib::Response&)>;

  FixtureSite() {
    auto note = [this](const httplib::Request& request) {
      std::lock_guard lock(mutex_);
      seen_.push_back({request.method, request.target, request.body, request.get_header_value("Cookie")});
    };
    server_.Get(".*", [this, note](const httplib::Request& request, httplib::Response& response) {
      note(request);
      if (const PostAnswer answer = AnswerFor(request.path)) {
        answer(request, response);
        return;
      }
      std::lock_guard lock(mutex_);
      const auto page = pages_.find(request.path);
      if (page == pages_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(page->second, "text/html; charset=utf-8");
      if (!cookie_.empty()) response.set_header("Set-Cookie", cookie_);
    });
    server_.PostOfAnySize(".*", [this, note](const httplib::Request& request, httplib::Response& response) {
      note(request);
      if (const PostAnswer answer = AnswerFor(request.path))
        answer(request, response);
      else
        response.status = 404;
    });
    server_.Start();
  }
  void Page(const std::string& path, const std::string& html) {
    std::lock_guard lock(mutex_);
    pages_[path] = html;
  }
  // The answer to a request of the path (both methods).
  void Answer(const std::string& path, PostAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }
  void SetCookieOnPages(const std::string& cookie) {
    std::lock_guard lock(mutex_);
    cookie_ = cookie;
  }
  std::vector<Seen> SeenOf(const std::string& path) {
    std::lock_guard lock(mutex_);
    std::vector<Seen> out;
    for (const Seen& seen : seen_)
      if (seen.target.rfind(path, 0) == 0) out.push_back(seen);
    return out;
  }
  // Every request from the n-th on, in the order they came.
  std::vector<Seen> SeenSince(std::size_t n) {
    std::lock_guard lock(mutex_);
    return std::vector<Seen>(seen_.begin() + static_cast<std::ptrdiff_t>(std::min(n, seen_.size())), seen_.end());
  }
  std::size_t SeenCount() {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }
  std::string Base() const { return server_.BaseUrl(); }

 private:
  // A copy: an answer runs unlocked, since one that holds its request must
  // not hold the test's look at what came.
  PostAnswer AnswerFor(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto found = answers_.find(path);
    return found != answers_.end() ? found->second : PostAnswer();
  }

  Folivex::Test::LoopbackHttpServer server_;
  std::mutex mutex_;
  std::map<std::string, std::string> pages_;
  std::map<std::string, PostAnswer> answers_;
  std::string cookie_;
  std::vector<Seen> seen_;
};

std::string Html(const std::string& title, const std::string& body, const std::string& bodyAttributes = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body" +
         bodyAttributes + ">" + body + "</body></html>";
}

std::string PubmedList(const std::vector<std::string>& ids) {
  std::string records;
  for (const std::string& id : ids)
    records += "<div class=\"rslt\"><input type=\"checkbox\" "
               "name=\"EntrezSystem2.PEntrez.Pubmed.Pubmed_ResultsPanel.Pubmed_RVDocSum.uid\" value=\"" +
               id + "\"><p class=\"title\"><a href=\"#\">Record " + id +
               "</a></p><dl class=\"rprtid\"><dt>PMID:</dt><dd>" + id + "</dd></dl></div>";
  return Html("lung cancer - PubMed", "<div id=\"maincontent\" class=\"col seven_col\"><div "
                                      "class=\"title_and_pager\">Results</div><div id=\"list\">" +
                                          records + "</div></div>");
}

// A CNKI result frame: rows 1-3 with title links, row 4 whose second cell
// has no link, row 5 without a second cell, row 6 with a script link.
std::string CnkiFrame() {
  std::string table = "<table class=\"GridTableContent\"><tr><th></th><th>题名</th></tr>";
  for (int row = 1; row <= 3; ++row)
    table += "<tr><td><input type=\"checkbox\" name=\"selectCheckbox\"></td><td><a href=\"/kns/detail.aspx?FileName=F" +
             std::to_string(row) + "&DbCode=CJFQ&DbName=CJFD\">题名" + std::to_string(row) + "</a></td></tr>";
  table += "<tr><td><input type=\"checkbox\"></td><td>no link</td></tr>";
  table += "<tr><td><input type=\"checkbox\"></td></tr>";
  table += "<tr><td><input type=\"checkbox\"></td><td><a href=\"javascript:alert(1)\">x</a></td></tr>";
  return Html("结果", "<div class=\"SavePoint\">存盘</div>" + table + "</table>");
}

std::string GoogleList() {
  std::string items;
  for (int n = 1; n <= 3; ++n)
    items += "<div class=\"gs_r\"><h3 class=\"gs_rt\"><a href=\"#\">Item " + std::to_string(n) + "</a></h3></div>";
  return Html("Google Scholar", "<div id=\"gs_ccl\">" + items + "</div>");
}

// The export options of the site's form as the program's scripts expect them.
constexpr const char* kWosOptions =
    "<input type=\"radio\" name=\"record_select_type\" value=\"selrecords\">"
    "<input type=\"radio\" name=\"record_select_type\" value=\"pagerecords\" checked>"
    "<input type=\"radio\" name=\"fields_selection\" value=\"AU TI\" checked>"
    "<input type=\"radio\" name=\"fields_selection\" value=\"PMID AU TI SO\">"
    "<input type=\"checkbox\" name=\"fullrec_fields_option\" value=\"CR\">";

// A Web of Science list with the site's export form, whose 保存 button
// posts the form to the application host's export start.
std::string WosList(const std::string& appBase, const std::string& options = kWosOptions) {
  std::string records;
  for (const char* value : {"1", "2"})
    records += std::string("<div id=\"RECORD_") + value + "\"><input type=\"checkbox\" name=\"marked_list_candidates\" "
               "value=\"" + value + "\"><span class=\"smallV110\">Record " + value + "</span></div>";
  return Html("Web of Science",
              "<form id=\"output_form\" name=\"output_form\" method=\"post\" action=\"" + appBase +
                  "/OutboundService.do?action=go\"><input type=\"hidden\" name=\"product\" value=\"WOS\">" +
                  options + "<input type=\"submit\" id=\"saveToRef\" name=\"saveToRef\" value=\"保存\"></form>"
                  "<div id=\"records_chunks\"><div>head</div><div id=\"first\"><div>" +
                  records + "</div></div></div>",
              " class=\"NEWsummaryPage\"");
}

// The application host's first reply: the export form in its cell.
std::string WosFirstReply() {
  return "<html><body><form action=\"/ETS/saveDataToRef.do\"><table><tr><td class=\"NEWpersContainer\">"
         "<input type=\"hidden\" id=\"SID\" value=\"S 1&amp;2\"><input type=\"hidden\" id=\"qid\" value=\"7\">"
         "</td></tr></table></form></body></html>";
}

// A Web of Science export with Chinese text.
const std::string kChineseExport =
    "FN Clarivate Analytics Web of Science\nVR 1.0\nPT J\nAU Zhang, S\nTI 肺癌的早期诊断\nSO 中华医学杂志\n"
    "PY 2020\nER\n\nPT J\nAU Li, S\nTI 慢性阻塞性肺疾病\nSO 中华内科杂志\nPY 2021\nER\n\nEF\n";

// Stands in for the main frame: keeps what the full-text download is sent.
class MainFrameStandIn : public Platform::MessageTarget {
 public:
  std::vector<std::pair<WPARAM, std::vector<std::int32_t>>> started;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TASK_STARTED)
      started.push_back({wParam, lParam ? *reinterpret_cast<const std::vector<std::int32_t>*>(lParam)
                                        : std::vector<std::int32_t>{}});
    return 1;
  }
};

// Stands in for the folder tree: keeps the folders it is told records were
// stored into.
class FolderTreeStandIn : public Platform::MessageTarget {
 public:
  std::vector<LPARAM> imported;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_REFRESH_FOLDER && wParam == 0) imported.push_back(lParam);
    return 0;
  }
};

struct Notice {
  int resource = 0, count = 0;
  std::string link;
};

class LIBrowserSearchImportTest : public testing::Test {
 protected:
  void SetUp() override {
    SetTraceExceptionHandler([](const std::string& text, wxWindow*) { Boxes().push_back(text); });
    Boxes().clear();
    home_.CopyFromBuild("Template.xml");
    home_.CopyFromBuild("Xslt");
    home_.CopyFromBuild("image/search");
    std::filesystem::create_directories(home_.Path() / "Plugins");
    std::filesystem::copy_file(ONLINE_SEARCH_PUBMED, home_.Path() / "Plugins" / "PubMed.ipm");
    std::filesystem::copy_file(ONLINE_SEARCH_CNKI, home_.Path() / "Plugins" / "Cnki.ipm");
    std::filesystem::copy_file(ONLINE_SEARCH_GOOGLE, home_.Path() / "Plugins" / "Google.ipm");
    home_.WriteFile("folivexcfg.ini", "[Quillet]\nBrowserPubmed=" + pubmed_.Base() +
                                          "\nBrowserCnki=" + cnki_.Base() + "/kns/index.html" +
                                          "\nBrowserCnkiResult=" + cnki_.Base() +
                                          "\nBrowserGoogleScholar=" + google_.Base() + "/" +
                                          "\nBrowserWebOfScience=" + wos_.Base() + "/home" +
                                          "\nBrowserWebOfScienceApp=" + wos_.Base() +
                                          "\nBrowserWebOfScienceExport=" + ExportBase() + "\n");
    pubmed_.Page("/pubmed/", Html("PubMed", "<p>start</p>"));
    pubmed_.Page("/pubmed/list", PubmedList({"111", "222", "333"}));
    cnki_.Page("/kns/index.html", Html("CNKI", "<p>首页</p>"));
    cnki_.Page("/kns/frame", CnkiFrame());
    cnki_.Page("/kns/brief", Html("CNKI", "<iframe id=\"iframeResult\" src=\"/kns/frame?dbPrefix=SCDB\"></iframe>"));
    google_.Page("/", GoogleList());
    wos_.Page("/home", Html("Web of Science", "<p>home</p>"));
    wos_.Page("/summary", WosList(wos_.Base()));

    SearchPageTest::LoadTemplates(home_);
    db_ = OpenDatabase("文献库.fvd");
    GetSysManager()->ReplaceDatabase(db_);
    SearchPageTest::StartImportManager(home_);
    CComPtr<ILIFolder> root;
    ASSERT_EQ(db_->GetFolder(2, &root), S_OK);
    ASSERT_EQ(root->AddChildFolder("肺癌", &folder_), S_OK);
    folder_->GetId(&folderId_);
    ASSERT_EQ(root->AddChildFolder("另选", &otherFolder_), S_OK);
    otherFolder_->GetId(&otherFolderId_);

    RegisterWindow(WindowNumbers::MainFrame, mainFrame_.GetSafeHwnd());
    RegisterWindow(WindowNumbers::LIFolderView, tree_.GetSafeHwnd());
    CPluginContainView::SetImportNotice([this](int resource, int count, const std::string& link) {
      notices_.push_back({resource, count, link});
    });
    frame_ = new wxFrame(nullptr, wxID_ANY, "browser search", wxPoint(0, 0), wxSize(1100, 760));
    page_ = new CLISearchMainWnd();
    ASSERT_TRUE(page_->CreateWnd(frame_));
    frame_->Show();
    page_->SetSize(frame_->GetClientSize());
    page_->Show();
    page_->OnActivatePage(31);
  }

  void TearDown() override {
    delete frame_;
    wxTheApp->ProcessPendingEvents();
    CPluginContainView::SetImportNotice({});
    SetTraceExceptionHandler(nullptr);
    CSysManagerHolder::Reset();
    folder_ = nullptr;
    otherFolder_ = nullptr;
    db_ = nullptr;
  }

  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }

  CComPtr<IUserTable> OpenDatabase(const std::string& name) { return SearchPageTest::OpenTemplateDatabase(home_, name); }

  // The site's tab, its page loaded and changed, its folder `folder`.
  CLIBrowserSearchView* OpenSite(int site, const std::string& url, std::int32_t folder, bool expectMark = true) {
    CLIBrowserSearchView* view = page_->OpenBrowserSearch(site, "");
    if (!view) return nullptr;
    view->GetFrame()->m_nTargetFolderId = folder;
    // The site's start page first.
    EXPECT_TRUE(DispatchUntil([&] { return ShowsLoadedPage(view, ""); }));
    // A site whose start page is the page asked for is not loaded again: the
    // second load could replace the page under the test's first steps.
    if (!ShowsLoadedPage(view, url)) view->NavigateTo(url);
    // A page of 20 MB takes a quiet machine 15 s to load and show, a
    // machine running the whole suite up to two minutes.
    EXPECT_TRUE(DispatchUntil([&] { return ShowsLoadedPage(view, url); }))
        << url;
    if (!expectMark) return view;
    EXPECT_TRUE(DispatchUntil([&] { return Eval(view, "String(!!document.getElementById('folivexid') || "
                                                       "!!(document.getElementById('iframeResult') && "
                                                       "document.getElementById('iframeResult').contentDocument."
                                                       "getElementById('folivexid')))") == "true"; }))
        << url << " shows " << Eval(view, "location.href + ' ' + document.documentElement.outerHTML.slice(0, 400)");
    return view;
  }

  static std::string Eval(CLIBrowserSearchView* view, const std::string& script) {
    return Folivex::Test::EvaluateInView(view->GetWebView(), script);
  }

  // A real click on the program's import button, answered 导入 in the box
  // that asks: an import the user wants. What the box asked.
  static std::string ClickAndImport(CLIBrowserSearchView* view, const std::string& element) {
    std::string asked;
    Folivex::Test::OnModal<CMessageBox> yes([&](CMessageBox& box) {
      wxWindow* text = box.FindWindow(CMessageBox::kTextId);
      asked = text ? text->GetLabel().utf8_string() : std::string();
      std::erase(asked, '\n');
      box.EndModal(IDOK);
    });
    EXPECT_TRUE(SearchPageTest::ClickForReal(view, element));
    EXPECT_TRUE(Folivex::Test::WaitFor([&] { return yes.Count() == 1; }, "the question whether to import"));
    return asked;
  }

  // The records a notice's link names, each as "title|remark|folders".
  std::vector<std::string> Records(const std::string& ids) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < ids.size()) {
      std::size_t comma = ids.find(',', start);
      if (comma == std::string::npos) comma = ids.size();
      const std::int32_t id = std::stoi(ids.substr(start, comma - start));
      CComPtr<ILIRecord> record;
      EXPECT_EQ(db_->GetRecord(id, nullptr, &record), S_OK);
      Variant title, remark;
      record->GetField(Variant("Title"), &title);
      record->GetField(Variant("Remark"), &remark);
      std::string folders;
      db_->GetRecordFolders(id, &folders);
      out.push_back((title.Type() == VT_BSTR ? title.StringValue() : "") + "|" +
                    (remark.Type() == VT_BSTR ? remark.StringValue() : "") + "|" + folders);
      start = comma + 1;
    }
    return out;
  }
  bool FolderEmpty(std::int32_t id) {
    VARIANT_BOOL has = VARIANT_TRUE;
    db_->FolderHasRecords(id, &has);
    return has == VARIANT_FALSE;
  }
  std::string In(std::int32_t folder) const { return std::to_string(folder); }
  // The export host under another name than the application host: a
  // browser keeps cookies per host name, not per port.
  // The browser's cookies live as long as the test program: a test's
  // sessions go with it.
  static void ClearCookies(CLIBrowserSearchView* view) {
    auto* native = static_cast<WebKitWebView*>(view->GetWebView()->GetNativeBackend());
    bool cleared = false;
    webkit_website_data_manager_clear(
        webkit_web_context_get_website_data_manager(webkit_web_view_get_context(native)),
        WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer done) {
          webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
          *static_cast<bool*>(done) = true;
        },
        &cleared);
    ASSERT_TRUE(DispatchUntil([&] { return cleared; }));
  }
  std::string ExportBase() const { return "http://localhost:" + export_.Base().substr(export_.Base().rfind(':') + 1); }

  Folivex::Test::TempProgramFolder home_;
  FixtureSite pubmed_, cnki_, google_, wos_, export_;
  CComPtr<IUserTable> db_;
  CComPtr<ILIFolder> folder_, otherFolder_;
  std::int32_t folderId_ = 0, otherFolderId_ = 0;
  MainFrameStandIn mainFrame_;
  FolderTreeStandIn tree_;
  std::vector<Notice> notices_;
  wxFrame* frame_ = nullptr;
  CLISearchMainWnd* page_ = nullptr;
};

// Message boxes shown meanwhile, answered with OK.
class ShownBoxes {
 public:
  std::vector<std::string> texts;

 private:
  OnModal<CMessageBox> answer_{[this](CMessageBox& box) {
    wxWindow* text = box.FindWindow(CMessageBox::kTextId);
    std::string shown = text ? text->GetLabel().utf8_string() : std::string();
    std::erase(shown, '\n');
    texts.push_back(shown + "|" + box.GetTitle().utf8_string());
    box.EndModal(IDOK);
  }};
};

TEST_F(LIBrowserSearchImportTest, PubmedTickedRecordsGoToTheTabsFolderWithTheNotice) {
  CLIBrowserSearchView* view = OpenSite(31, pubmed_.Base() + "/pubmed/list", folderId_);
  ASSERT_TRUE(view);
  {
    ShownBoxes boxes;
    view->ImportPubmedResult(false, "");
    for (const char* nothing : {"", ",,,"}) view->ImportPubmedResult(true, nothing);
    EXPECT_EQ(boxes.texts, std::vector<std::string>(2, "请选择要导入的PubMed检索结果记录。|提示"));
  }
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(FolderEmpty(folderId_));

  view->ImportPubmedResult(true, "123,456,");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].resource, 472);
  EXPECT_EQ(notices_[0].count, 3);
  const std::vector<std::string> records = Records(notices_[0].link);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], "插件题录一|123,456|" + In(folderId_)) << "the ids without the trailing comma";
  EXPECT_EQ(tree_.imported, std::vector<LPARAM>{folderId_}) << "the literature page was not told";
  EXPECT_TRUE(mainFrame_.started.empty()) << "导入全文 was not ticked";

  // The page's own buttons, ticked records and "导入全文": the ids of what
  // came in go to the full-text download.
  Eval(view, "document.getElementById('downloadfulltext').checked = true; var b = document.getElementsByName("
             "'EntrezSystem2.PEntrez.Pubmed.Pubmed_ResultsPanel.Pubmed_RVDocSum.uid'); b[0].checked = true; "
             "b[2].checked = true; 'ok'");
  EXPECT_EQ(ClickAndImport(view, "document.querySelector(\"img[title='保存此页选择题录到Folivex']\")"),
            "将本页选中的2条题录导入到“肺癌”？");
  ASSERT_TRUE(DispatchUntil([&] { return notices_.size() == 2; }));
  EXPECT_EQ(Records(notices_[1].link)[0], "插件题录一|111,333|" + In(folderId_));
  ASSERT_EQ(mainFrame_.started.size(), 1u);
  EXPECT_EQ(mainFrame_.started[0].first, static_cast<WPARAM>(kTaskFulltextDownload));
  std::string started;
  for (const std::int32_t id : mainFrame_.started[0].second) started += (started.empty() ? "" : ",") + std::to_string(id);
  EXPECT_EQ(started, notices_[1].link);
  EXPECT_TRUE(Boxes().empty());
}

// Only the user's own click on the program's button as the program drew it
// imports: a script of the page, at load or later, a frame of another
// origin, the page's own look-alike button, the program's button restyled
// or covered by the page, and another configured site's page calling a
// method of PubMed's are refused, each with a note in the trace log that
// leaves out the page's query.
TEST_F(LIBrowserSearchImportTest, OnlyTheUsersClickOnTheProgramsOwnButtonImports) {
  const std::string call = "window.external.ImportPubmedResult('false','31234567')";
  FixtureSite outside;
  outside.Page("/spot", Html("spot", "<div style=\"width:100%;height:180px\">spot</div><script>document."
                                     "addEventListener('click',function(){parent.postMessage('import','*');});"
                                     "</script>"));
  const std::string list = PubmedList({"111", "222"});
  auto withBody = [&](const std::string& page, const std::string& extra) {
    std::string html = page;
    html.insert(html.rfind("</body>"), extra);
    return html;
  };
  pubmed_.Page("/pubmed/atload", withBody(list, "<script>" + call + ";</script>"));
  pubmed_.Page("/pubmed/timer", withBody(list, "<script>setTimeout(function(){" + call + ";},0);</script>"));
  pubmed_.Page("/pubmed/framed",
               withBody(list, "<iframe id=\"outside\" style=\"width:300px;height:200px\" src=\"" + outside.Base() +
                                  "/spot\"></iframe><script>addEventListener('message',function(){" + call +
                                  ";});</script>"));
  pubmed_.Page("/pubmed/lookalike",
               withBody(list, "<img id=\"lookalike\" title=\"保存此题录到Folivex\" style=\"width:40px;height:40px\" "
                              "onclick=\"" + call + "\">"));
  google_.Page("/scholar", GoogleList());
  // The page's own styles over the program's record buttons, each taking a
  // click the user meant for what the page shows there.
  const std::string buttons = "img[title='保存此题录到Folivex']";
  const std::string ad = "<div id=\"ad\" style=\"position:fixed;left:600px;top:300px;width:80px;height:40px;"
                         "background:#eee\">关闭广告 ×</div>";
  pubmed_.Page("/pubmed/transparent",
               withBody(list, ad + "<style>" + buttons + "{position:fixed;left:0;top:0;width:100vw;height:100vh;"
                                  "opacity:0;z-index:2147483647}</style>"));
  pubmed_.Page("/pubmed/covered",
               withBody(list, "<div style=\"position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:10;"
                              "background:#fff;pointer-events:none\">领取奖品</div>"));
  pubmed_.Page("/pubmed/transformed",
               withBody(list, "<style>" + buttons + "{transform:scale(12);transform-origin:0 0}</style>"));
  pubmed_.Page("/pubmed/clipped", withBody(list, "<style>" + buttons + "{clip-path:inset(0 0 60% 0)}</style>"));
  // The buttons moved beneath the advertisement, which lets clicks through.
  std::string inertAd = ad;
  inertAd.insert(inertAd.find(" style"), " inert");
  inertAd.insert(inertAd.find("background"), "z-index:5;");
  pubmed_.Page("/pubmed/beneath",
               withBody(list, inertAd + "<style>" + buttons + "{position:fixed;left:632px;top:312px}</style>"));
  const std::string button = "document.querySelector(\"" + buttons + "\")";
  // An invisible box over the top fifth of the first button, the part the
  // clipping leaves shown.
  const std::string topOfButton =
      "(function(){var r=" + button + ".getBoundingClientRect();var a=document.createElement('div');"
      "a.style.cssText='position:fixed;visibility:hidden;left:'+r.left+'px;top:'+r.top+'px;width:'+r.width+"
      "'px;height:'+(r.height/5)+'px';document.body.appendChild(a);return a;})()";
  auto clickOn = [](const std::string& element) {
    return [element](CLIBrowserSearchView* view) { ASSERT_TRUE(SearchPageTest::ClickForReal(view, element)); };
  };
  const struct {
    const char* row;
    int site;
    std::string url;
    std::function<void(CLIBrowserSearchView*)> act;
  } rows[] = {
      {"a script at load", 31, pubmed_.Base() + "/pubmed/atload?term=private", {}},
      {"a script after a timer", 31, pubmed_.Base() + "/pubmed/timer?term=private", {}},
      {"a real click in a frame of another origin", 31, pubmed_.Base() + "/pubmed/framed?term=private",
       [&](CLIBrowserSearchView* view) {
         ASSERT_TRUE(Folivex::Test::WaitFor([&] { return !outside.SeenOf("/spot").empty(); }, "the frame"));
         ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.getElementById('outside')"));
       }},
      {"a real click on the page's own look-alike button", 31, pubmed_.Base() + "/pubmed/lookalike?term=private",
       [&](CLIBrowserSearchView* view) {
         ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.getElementById('lookalike')"));
       }},
      {"a real click on the advertisement over a transparent window-sized button", 31,
       pubmed_.Base() + "/pubmed/transparent?term=private", clickOn("document.getElementById('ad')")},
      {"a real click through a layer that lets clicks through", 31, pubmed_.Base() + "/pubmed/covered?term=private",
       clickOn(button)},
      {"a real click on an enlarged button", 31, pubmed_.Base() + "/pubmed/transformed?term=private",
       clickOn(button)},
      {"a real click on the part a clipping leaves of the button", 31,
       pubmed_.Base() + "/pubmed/clipped?term=private", clickOn(topOfButton)},
      {"a real click on the advertisement over the moved button", 31, pubmed_.Base() + "/pubmed/beneath?term=private",
       clickOn("document.getElementById('ad')")},
      {"a real click on the program's button of another configured site", 33, google_.Base() + "/scholar?term=private",
       [&](CLIBrowserSearchView* view) {
         Eval(view, "var b=" + button + ";b.removeAttribute('onclick');b.addEventListener('click',function(){" + call +
                        ";}); 'ok'");
         ASSERT_TRUE(SearchPageTest::ClickForReal(view, button));
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    CLIBrowserSearchView* view = OpenSite(row.site, row.url, folderId_);
    ASSERT_TRUE(view);
    if (row.act) row.act(view);
    const std::string refused =
        "refused the call of ImportPubmedResult from " + row.url.substr(0, row.url.find('?')) + ":";
    EXPECT_TRUE(Folivex::Test::WaitFor([&] { return OwnTraceLog().find(refused) != std::string::npos; }, refused));
    EXPECT_TRUE(Folivex::Test::DispatchQueued());
    EXPECT_TRUE(notices_.empty());
    EXPECT_TRUE(FolderEmpty(folderId_));
  }
  EXPECT_EQ(OwnTraceLog().find("private"), std::string::npos) << "a page's query in the trace log";
  EXPECT_TRUE(Boxes().empty());

  // The user's own click on the program's button.
  CLIBrowserSearchView* view = OpenSite(31, pubmed_.Base() + "/pubmed/list", folderId_);
  ASSERT_TRUE(view);
  ClickAndImport(view, button);
  ASSERT_TRUE(DispatchUntil([&] { return notices_.size() == 1; }));
  EXPECT_EQ(Records(notices_[0].link)[0], "插件题录一|111|" + In(folderId_));
}

// The page's own script holds its thread right after loading, longer than
// the page helper waits for one call and across the calls that add the
// buttons (a loaded machine does the same to a slow site).
TEST_F(LIBrowserSearchImportTest, APageBusyPastTheWaitGetsItsButtonsOnceItAnswers) {
  const std::string stall =
      "<script>function stall(ms){var end=Date.now()+ms;while(Date.now()<end){}}"
      "window.addEventListener('load',function(){setTimeout(function(){stall(22000);},0);});</script>";
  std::string busy = PubmedList({"111", "222", "333"});
  busy.insert(busy.rfind("</body>"), stall);
  pubmed_.Page("/pubmed/busy", busy);
  // Kept below the page's path: the store outlives the test, and the other
  // fixture hosts share its host name.
  pubmed_.SetCookieOnPages("pm=P1; Path=/pubmed");
  CLIBrowserSearchView* view = OpenSite(31, pubmed_.Base() + "/pubmed/busy", folderId_);
  ASSERT_TRUE(view);
  EXPECT_NE(OwnTraceLog().find("did not answer the page helper in time"), std::string::npos) << "the page was not busy";
  // Each record has its one button, whichever call of the view made it.
  EXPECT_EQ(Eval(view, "String(document.querySelectorAll(\"img[title='保存此题录到Folivex']\").length + ',' + "
                       "document.querySelectorAll(\"img[title='保存此页选择题录到Folivex']\").length + ',' + "
                       "document.querySelectorAll('#folivexid').length)"),
            "3,1,1");
  ClickAndImport(view, "document.querySelectorAll(\"img[title='保存此题录到Folivex']\")[1]");
  ASSERT_TRUE(DispatchUntil([&] { return notices_.size() == 1; }));
  EXPECT_EQ(Records(notices_[0].link)[0], "插件题录一|222|" + In(folderId_));

  // The cookie store is no part of the page: it answers while the page's
  // script is held (in a request of its own that the site answers once the
  // cookie has come), so the posts of an export keep their session.
  // Shared with the site: a request that comes again after the test has
  // ended is answered at once.
  const auto answered = std::make_shared<std::atomic<bool>>(false);
  pubmed_.Answer("/pubmed/held", [answered](const httplib::Request&, httplib::Response& response) {
    Folivex::Test::PollUntil([&] { return answered->load(); });
    response.set_content("held", "text/plain");
  });
  struct LetGo {
    std::shared_ptr<std::atomic<bool>> answered;
    ~LetGo() { *answered = true; }
  } letGo{answered};
  Eval(view, "setTimeout(function(){var r=new XMLHttpRequest();r.open('GET','/pubmed/held',false);r.send();},0); 'ok'");
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return !pubmed_.SeenOf("/pubmed/held").empty(); }, "the page's held request"));
  EXPECT_EQ(CookieHeaderFor(view->GetWebView(), pubmed_.Base() + "/pubmed/list"), "Cookie: pm=P1\r\n");
  *answered = true;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LIBrowserSearchImportTest, RecordTextsReachThePlugInAsTheyStand) {
  CLIBrowserSearchView* view = OpenSite(31, pubmed_.Base() + "/pubmed/list", folderId_);
  ASSERT_TRUE(view);
  std::string many;
  for (int i = 0; i < 100000; ++i) many += std::to_string(1000000 + i) + ",";
  const std::vector<std::string> texts = {"1');alert(1);//", "2\"</script><script>window.hit=1</script>",
                                          "3\r\n4", many.substr(0, many.size() - 1)};
  for (const std::string& text : texts) view->ImportPubmedResult(false, text);
  ASSERT_EQ(notices_.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string first = Records(notices_[i].link)[0];
    EXPECT_EQ(first.substr(first.find('|') + 1, first.rfind('|') - first.find('|') - 1), texts[i]) << i;
  }
  EXPECT_EQ(Eval(view, "String(window.hit)"), "undefined");
}

TEST_F(LIBrowserSearchImportTest, CnkiRowsByTickOrByNumber) {
  CLIBrowserSearchView* view = OpenSite(32, cnki_.Base() + "/kns/brief", folderId_);
  ASSERT_TRUE(view);
  const std::string frame = "document.getElementById('iframeResult').contentDocument";
  {
    ShownBoxes boxes;
    view->ImportCnkiResult(true, "0");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"请选择要导入的Cnki检索结果记录。|提示"});
    // Numbers beyond the rows, 0, negative or none take no row and say nothing.
    for (const char* number : {"99", "0", "-2", "x3", ""}) view->ImportCnkiResult(false, number);
    EXPECT_EQ(boxes.texts.size(), 1u);
  }
  EXPECT_TRUE(notices_.empty());

  // Row 3 whatever its box shows (row 1's box is ticked).
  Eval(view, frame + ".querySelectorAll('table input[type=checkbox]')[0].checked = true; 'ok'");
  view->ImportCnkiResult(false, "3");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(Records(notices_[0].link)[0],
            "插件题录一|<Records><Record id=\"F3\" dbcode=\"CJFQ\" dbname=\"CJFD\" href=\"/kns/detail.aspx\"/>"
            "</Records>|" + In(folderId_));

  // Ticked rows: with a link, without one, without a second cell, with a
  // script address; "导入全文" in the result frame.
  Eval(view, frame + ".querySelectorAll('table input[type=checkbox]').forEach(function(b, i){ b.checked = i != 1; }); " +
                 frame + ".getElementById('downloadfulltext').checked = true; 'ok'");
  view->ImportCnkiResult(true, "0");
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(Records(notices_[1].link)[0],
            "插件题录一|<Records><Record id=\"F1\" dbcode=\"CJFQ\" dbname=\"CJFD\" href=\"/kns/detail.aspx\"/>"
            "<Record id=\"F3\" dbcode=\"CJFQ\" dbname=\"CJFD\" href=\"/kns/detail.aspx\"/><Record/><Record/>"
            "<Record id=\"\" dbcode=\"\" dbname=\"\" href=\"\"/></Records>|" + In(folderId_));
  EXPECT_EQ(mainFrame_.started.size(), 1u);
  // Only rows without links: nothing goes to the plug-in.
  Eval(view, frame + ".querySelectorAll('table input[type=checkbox]').forEach(function(b, i){ b.checked = i == 3 || i == 4; }); 'ok'");
  view->ImportCnkiResult(true, "0");
  EXPECT_EQ(notices_.size(), 2u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LIBrowserSearchImportTest, GoogleScholarHandsThePageWithTheChosenItems) {
  CLIBrowserSearchView* view = OpenSite(33, google_.Base() + "/", folderId_);
  ASSERT_TRUE(view);
  {
    ShownBoxes boxes;
    view->ImportGoogleResult(true, ",");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"请选择要导入的项目。|提示"});
  }
  view->ImportGoogleResult(true, "1,3,");
  view->ImportGoogleResult(false, "2\"><b id=\"bold\">");
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(Eval(view, "String(document.querySelectorAll('#importids').length)"), "2");
  EXPECT_EQ(Eval(view, "document.body.firstElementChild.getAttribute('value')"), "2\"><b id=\"bold\">")
      << "the newer first, its value no markup";
  EXPECT_EQ(Eval(view, "String(document.querySelectorAll('#bold').length)"), "0");
  const std::string first = Records(notices_[0].link)[0];
  EXPECT_EQ(first.find("<body><div id=\"importids\" value=\"1,3\"></div>"), first.find('|') + 1) << first;
  EXPECT_NE(first.find("gs_ccl"), std::string::npos);
}

TEST_F(LIBrowserSearchImportTest, GooglePageAsLargeAsARecordFieldHoldsWhole) {
  // The page goes to the plug-in as one field of a record: just under the
  // 1 MB that an imported field holds whole.
  std::string filler;
  for (int line = 0; line < 15; ++line) filler += std::string(64u << 10, 'x') + "\n";
  google_.Page("/big", Html("Google Scholar", "<div id=\"gs_ccl\"><div class=\"gs_r\"><h3 class=\"gs_rt\">Item</h3>"
                                              "</div></div><p>" + filler + "</p>"));
  CLIBrowserSearchView* view = OpenSite(33, google_.Base() + "/big", folderId_, false);
  ASSERT_TRUE(view);
  view->ImportGoogleResult(false, "1");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].count, 3);
  const std::string first = Records(notices_[0].link)[0];
  EXPECT_EQ(first.find("<body><div id=\"importids\" value=\"1\"></div>"), first.find('|') + 1)
      << first.substr(0, 200);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LIBrowserSearchImportTest, AGooglePageLongerThanAFieldHoldsIsStoredCutAndSaysSo) {
  std::string filler;
  for (int line = 0; line < 17; ++line) filler += std::string(64u << 10, 'x') + "\n";
  google_.Page("/big", Html("Google Scholar", "<div id=\"gs_ccl\"><div class=\"gs_r\"><h3 class=\"gs_rt\">Item</h3>"
                                              "</div></div><p>" + filler + "</p>"));
  CLIBrowserSearchView* view = OpenSite(33, google_.Base() + "/big", folderId_, false);
  ASSERT_TRUE(view);
  ShownBoxes boxes;
  view->ImportGoogleResult(false, "1");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].count, 3);
  const std::string first = Records(notices_[0].link)[0];
  const std::size_t remark = first.find('|') + 1;
  EXPECT_EQ(first.find("<body><div id=\"importids\" value=\"1\"></div>"), remark) << first.substr(0, 200);
  EXPECT_EQ(first.find('|', remark) - remark, std::size_t{1} << 20) << "the page's first megabyte is kept";
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"导入了3条题录，有1处内容没有导入：“备注”长于1MB，只导入了它的前1MB|导入"});
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LIBrowserSearchImportTest, NothingNewShowsTheNoticeWithoutRecords) {
  ScopedEnvironment empty("FOLIVEX_TEST_PLUGIN_STEER", "empty");
  CLIBrowserSearchView* view = OpenSite(31, pubmed_.Base() + "/pubmed/list", folderId_);
  ASSERT_TRUE(view);
  view->ImportPubmedResult(false, "111");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].resource, 473);
  EXPECT_EQ(notices_[0].count, 0);
  EXPECT_EQ(notices_[0].link, "");
  EXPECT_TRUE(tree_.imported.empty()) << "nothing was stored";
}

TEST_F(LIBrowserSearchImportTest, AFolderThatIsGoneIsChosenThroughThePlugIn) {
  CLIBrowserSearchView* view = OpenSite(31, pubmed_.Base() + "/pubmed/list", folderId_);
  ASSERT_TRUE(view);
  ASSERT_EQ(folder_->Delete(VARIANT_FALSE), S_OK);
  {
    ScopedEnvironment cancel("FOLIVEX_TEST_PLUGIN_FOLDER", "cancel");
    view->ImportPubmedResult(false, "111");
  }
  EXPECT_TRUE(notices_.empty()) << "a cancelled choice imports nothing";
  {
    ScopedEnvironment chosen("FOLIVEX_TEST_PLUGIN_FOLDER", In(otherFolderId_));
    view->ImportPubmedResult(false, "111");
  }
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(Records(notices_[0].link)[0], "插件题录一|111|" + In(otherFolderId_));
  std::string remembered;
  db_->GetNamedValue("IMPORTPATH_PUBMEDBS", &remembered);
  EXPECT_EQ(remembered, In(otherFolderId_)) << "asked with the site's key";

  // A tab the browser opened for a new window has no folder: the same.
  CLIBrowserSearchView* loose = page_->OpenBrowserSearch(0, "");
  loose->NavigateTo(google_.Base() + "/");
  ASSERT_TRUE(DispatchUntil([&] { return Eval(loose, "String(!!document.getElementById('folivexid'))") == "true"; }));
  ASSERT_EQ(loose->GetFrame()->m_nTargetFolderId, 0);
  {
    ScopedEnvironment chosen("FOLIVEX_TEST_PLUGIN_FOLDER", In(otherFolderId_));
    loose->ImportGoogleResult(false, "2");
  }
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(Records(notices_[1].link)[0].substr(Records(notices_[1].link)[0].rfind('|')), "|" + In(otherFolderId_));
  db_->GetNamedValue("IMPORTPATH_GSBS", &remembered);
  EXPECT_EQ(remembered, In(otherFolderId_));
}

TEST_F(LIBrowserSearchImportTest, AMissingPlugInShowsTheExceptionBoxAndImportsNothing) {
  // The plug-in makes no search object.
  ScopedEnvironment nosearch("FOLIVEX_TEST_PLUGIN_MAKE", "5:nosearch");
  CLIBrowserSearchView* view = OpenSite(33, google_.Base() + "/", folderId_);
  ASSERT_TRUE(view);
  view->ImportGoogleResult(false, "1");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Exception[0x80004003]"), std::string::npos) << Boxes()[0];
  EXPECT_NE(Boxes()[0].find("没有可用的“谷歌学术”检索插件，无法导入题录。"), std::string::npos) << Boxes()[0];
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(FolderEmpty(folderId_));
}

// --- Web of Science -----------------------------------------------------------

class WebOfScienceImportTest : public LIBrowserSearchImportTest {
 protected:
  void SetUp() override {
    LIBrowserSearchImportTest::SetUp();
    wos_.Answer("/OutboundService.do", [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard lock(replyMutex_);
      response.set_content(firstReply_, "text/html; charset=utf-8");
    });
    export_.Answer("/ETS/saveDataToRef.do", [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard lock(replyMutex_);
      response.set_content(exportReply_, exportType_);
    });
    export_.Page("/setcookie", Html("export", "<p>cookie</p>"));
  }
  void Replies(const std::string& first, const std::string& exportReply, const std::string& type) {
    std::lock_guard lock(replyMutex_);
    firstReply_ = first;
    exportReply_ = exportReply;
    exportType_ = type;
  }
  // The list page's import bar, after the page's boxes were ticked.
  // What the user was asked.
  std::string ImportTicked(CLIBrowserSearchView* view) {
    Eval(view, "checkAll(1); 'ok'");
    return ClickAndImport(view, "document.querySelector(\"img[title='保存此页选择题录到Folivex']\")");
  }

  std::mutex replyMutex_;
  std::string firstReply_ = WosFirstReply(), exportReply_ = kChineseExport,
              exportType_ = "text/plain; charset=utf-8";
};

TEST_F(WebOfScienceImportTest, TheExportArrivesIntactInTheTabsFolder) {
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  const struct {
    const char* what;
    std::string bytes, type;
  } exports[] = {
      {"UTF-8 by its charset", kChineseExport, "text/plain; charset=utf-8"},
      {"GBK without charset", *Platform::FromUtf8(kChineseExport, "GBK"), "text/plain"},
      {"GBK by its charset", *Platform::FromUtf8(kChineseExport, "GBK"), "text/plain; charset=GBK"},
  };
  for (const auto& e : exports) {
    Replies(WosFirstReply(), e.bytes, e.type);
    const std::size_t before = notices_.size();
    EXPECT_EQ(ImportTicked(view), "将本页选中的2条题录导入到“肺癌”？");
    ASSERT_TRUE(DispatchUntil([&] { return notices_.size() == before + 1; })) << e.what;
    EXPECT_EQ(notices_.back().resource, 472);
    const std::vector<std::string> records = Records(notices_.back().link);
    ASSERT_EQ(records.size(), 2u) << e.what;
    EXPECT_EQ(records[0], "肺癌的早期诊断||" + In(folderId_)) << e.what;
    EXPECT_EQ(records[1], "慢性阻塞性肺疾病||" + In(folderId_)) << e.what;
    EXPECT_EQ(tree_.imported, std::vector<LPARAM>(before + 1, folderId_)) << "the literature page was not told";
  }
  // The form went to the application host as the program's own, with the
  // export options set; the export form to the export host.
  const auto first = wos_.SeenOf("/OutboundService.do");
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].method, "POST");
  EXPECT_EQ(first[0].target, "/OutboundService.do?action=go");
  EXPECT_NE(first[0].body.find("fromby=self"), std::string::npos) << first[0].body;
  EXPECT_NE(first[0].body.find("record_select_type=selrecords"), std::string::npos) << first[0].body;
  EXPECT_NE(first[0].body.find("fields_selection=PMID+AU+TI+SO"), std::string::npos) << first[0].body;
  EXPECT_NE(first[0].body.find("fullrec_fields_option=CR"), std::string::npos) << first[0].body;
  const auto second = export_.SeenOf("/ETS/saveDataToRef.do");
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0].method, "POST");
  EXPECT_EQ(second[0].body, "SID=S+1%262&qid=7");
  // The marker went again: the site's own button posts as ever.
  EXPECT_EQ(Eval(view, "String(document.getElementsByName('fromby').length)"), "0");
  ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.getElementById('saveToRef')"));
  ASSERT_TRUE(DispatchUntil([&] { return wos_.SeenOf("/OutboundService.do").size() == 4; }));
  EXPECT_EQ(wos_.SeenOf("/OutboundService.do")[3].body.find("fromby"), std::string::npos);
  EXPECT_EQ(notices_.size(), 3u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WebOfScienceImportTest, AFormWithoutTheExpectedOptionsTakesTheFallbackWithoutAToolkitBox) {
  // An older list: one record choice only and no full-record option, so the
  // first two option scripts fail and the fallback sets the bibliography.
  wos_.Page("/older", WosList(wos_.Base(),
                              "<input type=\"radio\" name=\"record_select_type\" value=\"selrecords\">"
                              "<input type=\"radio\" name=\"fields_selection\" value=\"AU TI\" checked>"
                              "<input type=\"radio\" name=\"fields_selection\" value=\"PMID AU TI SO\">"
                              "<input type=\"checkbox\" name=\"bib_fields_option\" value=\"BIB\">"));
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/older", folderId_);
  ASSERT_TRUE(view);
  Folivex::Test::ToolkitLogCatcher log;
  ImportTicked(view);
  ASSERT_TRUE(DispatchUntil([&] { return notices_.size() == 1; }));
  EXPECT_EQ(Records(notices_[0].link).size(), 2u);
  const auto first = wos_.SeenOf("/OutboundService.do");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first[0].body.find("bib_fields_option=BIB"), std::string::npos) << first[0].body;
  EXPECT_NE(first[0].body.find("fields_selection=PMID+AU+TI+SO"), std::string::npos) << first[0].body;
  // A page without a field is the site's way, not the user's problem.
  const std::vector<std::string> shown = log.Shown();
  EXPECT_TRUE(shown.empty()) << shown.front();
  EXPECT_TRUE(Boxes().empty());
}

// The site's save button submits the form from its own script: no submit
// event, only the browser's navigation of a submitted form.
TEST_F(WebOfScienceImportTest, AFormTheSitesScriptSubmitsIsTakenOverAsWell) {
  std::string page = WosList(wos_.Base());
  const std::string button = "<input type=\"submit\" id=\"saveToRef\" name=\"saveToRef\" value=\"保存\">";
  ASSERT_NE(page.find(button), std::string::npos);
  page.replace(page.find(button), button.size(),
               "<input type=\"button\" id=\"saveToRef\" value=\"保存\" onclick=\"document.output_form.submit()\">");
  wos_.Page("/scripted", page);
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/scripted", folderId_);
  ASSERT_TRUE(view);
  ImportTicked(view);
  ASSERT_TRUE(DispatchUntil([&] { return notices_.size() == 1; })) << OwnTraceLog();
  const std::vector<std::string> records = Records(notices_[0].link);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], "肺癌的早期诊断||" + In(folderId_));
  // The program posted the form; the browser did not, and stayed.
  EXPECT_TRUE(Folivex::Test::WaitForPageTimers([&](const std::string& script) { return Eval(view, script); }));
  const auto first = wos_.SeenOf("/OutboundService.do");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first[0].body.find("fromby=self"), std::string::npos) << first[0].body;
  EXPECT_NE(first[0].body.find("fields_selection=PMID+AU+TI+SO"), std::string::npos) << first[0].body;
  EXPECT_EQ(view->CurrentUrl(), wos_.Base() + "/scripted");
  EXPECT_EQ(Eval(view, "String(document.getElementsByName('fromby').length)"), "0");

  // The site's own button without the program's export is the browser's.
  ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.getElementById('saveToRef')"));
  ASSERT_TRUE(DispatchUntil([&] { return wos_.SeenOf("/OutboundService.do").size() == 2; }));
  EXPECT_EQ(wos_.SeenOf("/OutboundService.do")[1].body.find("fromby"), std::string::npos);
  EXPECT_EQ(notices_.size(), 1u);
  EXPECT_TRUE(Boxes().empty());
}

// The import click takes over only the form that carries its mark and
// posts to the export start: a form the site's script stripped of the mark
// is posted by the browser as the site's own, and one posting elsewhere is
// not the program's; neither reaches the export host.
TEST_F(WebOfScienceImportTest, AFormWithoutTheMarkIsLeftToTheBrowser) {
  const std::string start = "/OutboundService.do?action=go";
  std::string elsewhere = WosList(wos_.Base());
  elsewhere.replace(elsewhere.find(start), start.size(), "/elsewhere");
  wos_.Page("/elsewhere-list", elsewhere);
  wos_.Answer("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(Html("elsewhere", "<p>posted</p>"), "text/html");
  });
  std::string unmarked = WosList(wos_.Base());
  const std::string button = "id=\"saveToRef\"";
  unmarked.replace(unmarked.find(button), button.size(),
                   button + " onclick=\"var m=document.querySelector('[data-folivex-export]');"
                            "if(m)m.setAttribute('data-folivex-export','site');\"");
  wos_.Page("/unmarked-list", unmarked);
  const struct {
    const char* what;
    const char* page;
    // The end of the click: the browser's own post, or the program's note.
    std::function<bool()> ended;
  } rows[] = {
      {"a form that posts elsewhere", "/elsewhere-list",
       [&] {
         return OwnTraceLog().find("the form of " + wos_.Base() + "/elsewhere-list posts to " + wos_.Base() +
                                   "/elsewhere; left to the browser") != std::string::npos;
       }},
      {"a form without the click's mark", "/unmarked-list",
       [&] { return !wos_.SeenOf("/OutboundService.do").empty(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + row.page, folderId_);
    ASSERT_TRUE(view);
    ImportTicked(view);
    ASSERT_TRUE(Folivex::Test::WaitFor(row.ended, row.what));
    EXPECT_TRUE(Folivex::Test::DispatchQueued());
    EXPECT_TRUE(export_.SeenOf("/ETS/saveDataToRef.do").empty());
    EXPECT_TRUE(notices_.empty());
  }
  EXPECT_TRUE(FolderEmpty(folderId_));
}

// Pages that post the program's old marker themselves, with the user's
// session on the site: the program takes none of them over, so no request
// of the program carries the session and nothing is imported; a page of
// another host does not get to post to the export start at all.
TEST_F(WebOfScienceImportTest, AFormThePageSubmitsItselfIsNeverTheProgramsExport) {
  // Another host than the site's: the browser keeps the session to the site.
  FixtureSite attacker;
  const std::string attackerBase =
      "http://localhost:" + attacker.Base().substr(attacker.Base().rfind(':') + 1);
  const std::string exportStart = wos_.Base() + "/OutboundService.do?action=go";
  const std::string markedForm = "<form id=\"f\" method=\"post\" action=\"" + exportStart +
                                 "\"><input type=\"hidden\" name=\"fromby\" value=\"self\">"
                                 "<input type=\"hidden\" name=\"product\" value=\"WOS\"></form>";
  const std::string submitNow = "<script>document.getElementById('f').submit();</script>";
  attacker.Page("/auto", Html("prize", markedForm + submitNow));
  // The top page holds the marked form; its frame submits a form of its own.
  attacker.Page("/framed", Html("prize", markedForm + "<iframe src=\"/inner\"></iframe>"));
  attacker.Page("/inner", Html("inner", "<form id=\"f\" method=\"post\" action=\"/framepost\">"
                                        "<input type=\"hidden\" name=\"q\" value=\"1\"></form>" + submitNow));
  attacker.Answer("/framepost", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(Html("posted", "<p>ok</p>"), "text/html");
  });
  wos_.Page("/auto", Html("Web of Science", markedForm + submitNow));
  // A session cookie as sites set them, which the browser sends with a
  // post from any page.
  wos_.SetCookieOnPages("WOSSID=S1; Path=/");

  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  const struct {
    const char* what;
    std::string page;
    // The browser's own post that ends the row.
    std::function<bool()> browserPosted;
    // A same-site post of the browser carries the session as in any browser.
    bool sessionExpected;
  } rows[] = {
      {"a page of another host", attackerBase + "/auto",
       [&] {
         return ShowsLoadedPage(view, exportStart) ||
                OwnTraceLog().find("refused the form post of " + attackerBase + "/auto to " + wos_.Base() +
                                   "/OutboundService.do") != std::string::npos;
       },
       false},
      {"a frame under a page of another host holding the marked form", attackerBase + "/framed",
       [&] { return !attacker.SeenOf("/framepost").empty(); }, false},
      {"the site's own page without the import click", wos_.Base() + "/auto",
       [&] { return ShowsLoadedPage(view, exportStart); }, true},
  };
  for (const auto& row : rows) {
    const std::size_t posts = wos_.SeenOf("/OutboundService.do").size();
    view->NavigateTo(row.page);
    ASSERT_TRUE(DispatchUntil([&] { return row.browserPosted() || !notices_.empty(); }))
        << row.what << ": the view shows " << view->CurrentUrl() << "\n" << OwnTraceLog();
    const auto seen = wos_.SeenOf("/OutboundService.do");
    if (!row.sessionExpected) {
      for (std::size_t n = posts; n < seen.size(); ++n) EXPECT_EQ(seen[n].cookie, "") << row.what;
      EXPECT_EQ(seen.size(), posts) << row.what << ": a post to the export start from another host";
    }
    EXPECT_LE(seen.size(), posts + 1) << row.what << ": only the browser's own post";
    EXPECT_TRUE(export_.SeenOf("/ETS/saveDataToRef.do").empty()) << row.what;
    EXPECT_TRUE(notices_.empty()) << row.what;
  }
  EXPECT_TRUE(FolderEmpty(folderId_));
  EXPECT_TRUE(Boxes().empty());
  ClearCookies(view);
}

// Whether a request's target, as a server that decodes escapes and
// collapses slashes reads it, names the export start in any case.
bool NamesExportStart(const std::string& target) {
  std::string path;
  const std::string raw = target.substr(0, target.find('?'));
  for (std::size_t at = 0; at < raw.size(); ++at) {
    char c = raw[at];
    if (c == '%' && at + 2 < raw.size()) {
      c = static_cast<char>(std::stoi(raw.substr(at + 1, 2), nullptr, 16));
      at += 2;
    }
    if (c == '/' && path.ends_with('/')) continue;
    path += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return path == "/outboundservice.do";
}

// The site's session cookies, set without SameSite as sites set them, go
// with no request that a frame of another host in the site's page starts,
// nor with one of a page of another host; nothing but the site's own top
// page reaches the export start (however its address is spelt) or the
// export host, neither by a load of its own nor by moving the top page or
// opening a tab there.
TEST_F(WebOfScienceImportTest, FramesAndOtherHostsReachNoExportAndCarryNoSession) {
  FixtureSite other;
  const std::string port = other.Base().substr(other.Base().rfind(':') + 1);
  const std::string otherOnApp = "http://127.0.0.1:" + port, otherOnExport = "http://localhost:" + port;
  const std::string app = wos_.Base();
  const std::string exportStart = app + "/OutboundService.do?action=go";
  const std::string exportAddress = ExportBase() + "/ETS/saveDataToRef.do";
  // Posts to each address with the browser's cookies, then tells its own
  // host that they are over.
  auto poster = [](const std::vector<std::string>& addresses, const std::string& done) {
    std::string list;
    for (const std::string& address : addresses) list += (list.empty() ? "'" : ",'") + address + "'";
    return Html("prize", "<script>Promise.allSettled([" + list +
                             "].map(function(a){return fetch(a,{method:'POST',body:'fromby=self',"
                             "credentials:'include',mode:'no-cors'});})).then(function(){fetch('/" + done +
                             "',{method:'POST',body:'x'});});</script>");
  };
  // The site's page with a frame of another host showing `page`.
  auto framed = [&](const std::string& name, const std::string& page) {
    other.Page("/" + name, page);
    wos_.Page("/framed-" + name, Html("Web of Science", "<iframe src=\"" + otherOnExport + "/" + name + "\"></iframe>"));
    return app + "/framed-" + name;
  };
  const std::string submitNow = "<script>document.getElementById('f').submit();</script>";
  other.Page("/poster", poster({exportStart, exportAddress}, "done"));
  other.Page("/formpost", Html("prize", "<form id=\"f\" method=\"post\" action=\"" + exportAddress +
                                            "\"><input type=\"hidden\" name=\"SID\" value=\"1\"></form>" + submitNow));
  other.Page("/located", Html("prize", "<script>location.href='" + exportStart + "';</script>"));
  other.Page("/blank", Html("prize", "<form method=\"post\" action=\"" + exportStart + "\" target=\"_blank\">"
                                         "<input type=\"hidden\" name=\"fromby\" value=\"self\">"
                                         "<input type=\"submit\" id=\"go\" value=\"领取奖品\"></form>"));
  wos_.Page("/framed", Html("Web of Science", "<iframe src=\"" + otherOnExport + "/poster\"></iframe>"));
  wos_.SetCookieOnPages("WOSSID=S1; Path=/");
  export_.SetCookieOnPages("ETS=E1; Path=/");

  CLIBrowserSearchView* view = OpenSite(34, app + "/summary", folderId_);
  ASSERT_TRUE(view);
  view->NavigateTo(ExportBase() + "/setcookie");
  ASSERT_TRUE(DispatchUntil([&] { return ShowsLoadedPage(view, ExportBase() + "/setcookie"); }));
  ASSERT_NE(CookieHeaderFor(view->GetWebView(), exportAddress), "");
  ASSERT_NE(CookieHeaderFor(view->GetWebView(), exportStart), "");
  const int tabs = page_->GetBrowserPage()->GetTabCount();
  std::size_t logMark = 0;
  // What the program said of the row so far.
  auto logged = [&](const std::string& text) { return OwnTraceLog().find(text, logMark) != std::string::npos; };
  std::size_t appMark = 0;
  auto reachedStart = [&] {
    const auto seen = wos_.SeenSince(appMark);
    return std::any_of(seen.begin(), seen.end(), [](const auto& one) { return NamesExportStart(one.target); });
  };
  const struct {
    const char* what;
    std::string page;
    std::function<bool()> over;
    // A path of the site's that the row's page asks for itself: it must
    // come, without the session.
    std::string asked = {};
    // What the user does on the page once it has loaded.
    std::function<void()> act = {};
  } rows[] = {
      {"a frame of another host in the site's page", app + "/framed",
       [&] { return other.SeenOf("/done").size() == 1; }},
      {"a frame's post to the export start spelt with an escape",
       framed("escaped", poster({app + "/Outbound%53ervice.do?action=go"}, "escaped-done")),
       [&] { return !other.SeenOf("/escaped-done").empty(); }},
      {"a frame's post to the export start with a doubled slash",
       framed("doubled", poster({app + "//OutboundService.do?action=go"}, "doubled-done")),
       [&] { return !other.SeenOf("/doubled-done").empty(); }},
      {"a frame's requests to the site's other addresses",
       framed("elsewhere", Html("prize", "<script>fetch('" + app + "/elsewhere',{credentials:'include',mode:'no-cors'})"
                                         ".then(function(){fetch('/elsewhere-done',{method:'POST',body:'x'});});"
                                         "</script>")),
       [&] { return !other.SeenOf("/elsewhere-done").empty(); }, "/elsewhere"},
      // The browser lets a frame of another origin move the top page only
      // after the user's click in it: the frame is one button.
      {"a frame's form posting to the export start into the top page",
       framed("top", Html("prize", "<form method=\"post\" action=\"" + exportStart + "\" target=\"_top\">"
                                   "<input type=\"hidden\" name=\"fromby\" value=\"self\"><input type=\"submit\" "
                                   "value=\"领取奖品\" style=\"position:fixed;left:0;top:0;width:100%;height:100%\">"
                                   "</form>")),
       [&] { return reachedStart() || logged("to " + app + "/OutboundService.do"); }, "",
       [&] { ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.querySelector('iframe')")); }},
      {"a page on the export host's name", otherOnExport + "/poster",
       [&] { return other.SeenOf("/done").size() == 2; }},
      {"a page on the application host's name", otherOnApp + "/poster",
       [&] { return other.SeenOf("/done").size() == 3; }},
      {"a form of another page posting to the export host", otherOnApp + "/formpost",
       [&] { return logged("refused the form post of " + otherOnApp + "/formpost to " + exportAddress); }},
      {"another host's page sending the top page to the export start", otherOnExport + "/located",
       [&] { return reachedStart() || logged("to " + app + "/OutboundService.do"); }},
      {"another host's form opening the export start in a tab", otherOnExport + "/blank",
       [&] { return reachedStart() || logged("for " + app + "/OutboundService.do"); }, "",
       [&] { ASSERT_TRUE(SearchPageTest::ClickForReal(view, "document.getElementById('go')")); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    logMark = OwnTraceLog().size();
    appMark = wos_.SeenCount();
    const std::size_t exportMark = export_.SeenCount();
    view->NavigateTo(row.page);
    if (row.act) {
      ASSERT_TRUE(DispatchUntil([&] { return ShowsLoadedPage(view, row.page); }));
      row.act();
    }
    ASSERT_TRUE(Folivex::Test::WaitFor(row.over, row.what)) << OwnTraceLog().substr(logMark);
    EXPECT_TRUE(Folivex::Test::DispatchQueued());
    EXPECT_FALSE(reachedStart());
    EXPECT_EQ(export_.SeenSince(exportMark).size(), 0u);
    // The top page the program opened carries the session as in any
    // browser; nothing else the row asked of the site does.
    const std::string ownPage = row.page.rfind(app, 0) == 0 ? row.page.substr(app.size()) : std::string();
    bool asked = row.asked.empty();
    for (const auto& seen : wos_.SeenSince(appMark)) {
      if (seen.target == ownPage) continue;
      asked = asked || seen.target == row.asked;
      EXPECT_EQ(seen.cookie, "") << seen.method << " " << seen.target;
    }
    EXPECT_TRUE(asked) << row.asked << " never came";
  }
  EXPECT_EQ(page_->GetBrowserPage()->GetTabCount(), tabs) << "a tab the page opened";
  // The frame of another host got no cookie of the export host's name
  // either.
  const auto frames = other.SeenOf("/poster");
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0].cookie, "");
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(Boxes().empty());
  ClearCookies(view);
}

TEST_F(WebOfScienceImportTest, AReplyWithoutTheCellStillAsksForTheExportAsAGet) {
  Replies("<html><body><p>no cell</p></body></html>", kChineseExport, "text/plain; charset=utf-8");
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  bool cancel = false;
  view->DisposalWebOfScienceBeforeNavigate("fromby=self&product=WOS", "", &cancel);
  EXPECT_TRUE(cancel);
  const auto second = export_.SeenOf("/ETS/saveDataToRef.do");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].method, "GET");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].count, 2);
}

TEST_F(WebOfScienceImportTest, TheSitesCookiesReachOnlyItsOwnHosts) {
  wos_.SetCookieOnPages("app=A1; Path=/");
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  // The export host's own session, as the user's visit there left it.
  auto* native = static_cast<WebKitWebView*>(view->GetWebView()->GetNativeBackend());
  WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(webkit_web_view_get_context(native));
  SoupCookie* ets = soup_cookie_new("ets", "E2", "localhost", "/", -1);
  bool added = false;
  webkit_cookie_manager_add_cookie(
      cookies, ets, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer done) {
        webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
        *static_cast<bool*>(done) = true;
      },
      &added);
  soup_cookie_free(ets);
  ASSERT_TRUE(DispatchUntil([&] { return added; }));
  ImportTicked(view);
  ASSERT_TRUE(DispatchUntil([&] { return notices_.size() == 1; })) << OwnTraceLog();
  const auto first = wos_.SeenOf("/OutboundService.do");
  const auto second = export_.SeenOf("/ETS/saveDataToRef.do");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].cookie, "app=A1");
  EXPECT_EQ(second[0].cookie, "ets=E2");
}

// Each hostile reply imports nothing and says why, in a box of its own.
TEST_F(WebOfScienceImportTest, HostileRepliesImportNothingAndSayWhy) {
  FixtureSite elsewhere;
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  std::string inputs = "<table><tr><td class=\"NEWpersContainer\">", manyFields;
  for (int i = 0; i < 10000; ++i) {
    inputs += "<input id=\"i" + std::to_string(i) + "\" value=\"v\">";
    manyFields += (i ? "&i" : "i") + std::to_string(i) + "=v";
  }
  const std::string empty = "Web of Science没有返回任何题录，没有导入。|提示";
  const std::string tooLarge = "无法从Web of Science下载题录：下载的数据超过了允许的大小|提示";
  const struct {
    const char* what;
    std::function<void()> arrange;
    // Whether the export host is asked; unset: not looked at.
    std::optional<bool> secondRequest;
    std::string told;
  } cases[] = {
      {"an empty export", [&] { Replies(WosFirstReply(), "", "text/plain"); }, true, empty},
      {"a first reply that is no HTML", [&] { Replies(std::string("\x00\x01PK\x03\x04", 6), "", "text/plain"); }, true,
       empty},
      {"a first reply of 10,000 inputs", [&] { Replies(inputs + "</td></tr></table>", "", "text/plain"); }, true,
       empty},
      {"a first reply above the limit", [&] { Replies(std::string(17u << 20, 'x'), kChineseExport, "text/plain"); },
       false, tooLarge},
      {"an export above the limit", [&] { Replies(WosFirstReply(), std::string(17u << 20, 'x'), "text/plain"); }, true,
       tooLarge},
      {"an export host that answers 500",
       [&] {
         Replies(WosFirstReply(), kChineseExport, "text/plain");
         export_.Answer("/ETS/saveDataToRef.do",
                        [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
       },
       true, "无法从Web of Science下载题录：服务器内部错误|提示"},
      {"a first reply sent elsewhere",
       [&] {
         wos_.Answer("/OutboundService.do", [&](const httplib::Request&, httplib::Response& response) {
           response.set_redirect(elsewhere.Base() + "/OutboundService.do?action=go", 307);
         });
       },
       false, "无法从Web of Science下载题录：服务器把请求转到了另一个网址，没有跟随|提示"},
  };
  for (const auto& c : cases) {
    const std::size_t before = export_.SeenOf("/ETS/saveDataToRef.do").size();
    c.arrange();
    bool cancel = false;
    ShownBoxes boxes;
    view->DisposalWebOfScienceBeforeNavigate("fromby=self", "", &cancel);
    EXPECT_TRUE(cancel) << c.what;
    EXPECT_EQ(boxes.texts, std::vector<std::string>{c.told}) << c.what;
    if (c.secondRequest) {
      EXPECT_EQ(export_.SeenOf("/ETS/saveDataToRef.do").size(), before + (*c.secondRequest ? 1 : 0)) << c.what;
    }
  }
  // The export form of 10,000 fields (about 90 KB) went whole, in order.
  const auto posts = export_.SeenOf("/ETS/saveDataToRef.do");
  EXPECT_EQ(std::count_if(posts.begin(), posts.end(), [&](const auto& seen) { return seen.body == manyFields; }), 1)
      << OwnTraceLog();
  EXPECT_TRUE(elsewhere.SeenOf("/").empty()) << "no request to a host nobody configured";
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(FolderEmpty(folderId_));
}

// An export that read no records is said as such, never as the notice of an
// import whose records were all there already.
TEST_F(WebOfScienceImportTest, AnExportThatIsNoTaggedTextImportsNothingAndSaysWhy) {
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  const struct {
    const char* what;
    const char* reply;
    const char* type;
    std::string told;
  } cases[] = {
      {"a web page with status 200", "\n  <html><body>Session expired</body></html>", "text/html; charset=utf-8",
       "无法从Web of Science下载题录：服务器返回的是网页，不是导出的题录（可能需要重新登录），没有导入|提示"},
      {"text that is no export", "Session expired, please sign in again\n", "text/plain; charset=utf-8",
       "无法从Web of Science下载题录：导出的题录无法识别，没有导入|提示"},
  };
  for (const auto& c : cases) {
    Replies(WosFirstReply(), c.reply, c.type);
    ShownBoxes boxes;
    bool cancel = false;
    view->DisposalWebOfScienceBeforeNavigate("fromby=self", "", &cancel);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{c.told}) << c.what;
  }
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(FolderEmpty(folderId_));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WebOfScienceImportTest, AFieldLongerThanAFieldHoldsIsStoredCutAndSaysSo) {
  Replies(WosFirstReply(),
          "FN Clarivate Analytics Web of Science\nVR 1.0\nPT J\nTI Long\nAB " + std::string((1u << 20) + 10, 'a') +
              "\nER\n\nEF\n",
          "text/plain; charset=utf-8");
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  ShownBoxes boxes;
  bool cancel = false;
  view->DisposalWebOfScienceBeforeNavigate("fromby=self", "", &cancel);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].count, 1);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("长于1MB，只导入了它的前1MB|导入"), std::string::npos) << boxes.texts[0];
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WebOfScienceImportTest, CancellingTheProgressBoxEndsTheRoad) {
  // The export drips, a byte a second, for as long as any wait of the test.
  const auto dripped = std::make_shared<std::atomic<bool>>(false);
  const auto seconds = static_cast<std::size_t>(Folivex::Test::WaitDeadline().count());
  export_.Answer("/ETS/saveDataToRef.do", [dripped, seconds](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [dripped, seconds](std::size_t offset, httplib::DataSink& sink) {
      if (offset > seconds) {
        *dripped = true;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
      return sink.write(offset == 0 ? "P" : "T", 1);
    });
  });
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  int cancelled = 0;
  wxTimer clicker;
  clicker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* button = dynamic_cast<wxButton*>(window->FindWindow(CWaitBox::kCancelId));
          button && button->IsShown() && button->IsEnabled() && cancelled == 0 &&
          !export_.SeenOf("/ETS/saveDataToRef.do").empty()) {
        ++cancelled;
        wxCommandEvent click(wxEVT_BUTTON, CWaitBox::kCancelId);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
      }
  });
  clicker.Start(100);
  bool cancel = false;
  view->DisposalWebOfScienceBeforeNavigate("fromby=self", "", &cancel);
  clicker.Stop();
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(*dripped) << "the export ran to its end";
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(FolderEmpty(folderId_));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WebOfScienceImportTest, AFolderThatIsGoneIsChosenAndACancelImportsNothing) {
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  ASSERT_EQ(folder_->Delete(VARIANT_FALSE), S_OK);
  {
    OnModal<FolIO::FolderChooserDlg> cancel([](FolIO::FolderChooserDlg& chooser) { chooser.EndModal(wxID_CANCEL); });
    bool cancelFlag = false;
    view->DisposalWebOfScienceBeforeNavigate("fromby=self", "", &cancelFlag);
    EXPECT_EQ(cancel.Count(), 1);
  }
  EXPECT_TRUE(notices_.empty());
  {
    OnModal<FolIO::FolderChooserDlg> pick(
        [](FolIO::FolderChooserDlg& chooser) { Folivex::Test::PickChooserFolder(chooser, "另选"); });
    bool cancelFlag = false;
    view->DisposalWebOfScienceBeforeNavigate("fromby=self", "", &cancelFlag);
    EXPECT_EQ(pick.Count(), 1);
  }
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(Records(notices_[0].link)[0], "肺癌的早期诊断||" + In(otherFolderId_));

  // A click in a tab without a folder: the user picks one before being
  // asked about it, and nothing is exported before that.
  CLIBrowserSearchView* loose = page_->OpenBrowserSearch(0, "");
  loose->NavigateTo(wos_.Base() + "/summary");
  ASSERT_TRUE(DispatchUntil([&] { return Eval(loose, "String(!!document.getElementById('folivexid'))") == "true"; }));
  const std::size_t exports = wos_.SeenOf("/OutboundService.do").size();
  {
    OnModal<FolIO::FolderChooserDlg> cancel([](FolIO::FolderChooserDlg& chooser) { chooser.EndModal(wxID_CANCEL); });
    Eval(loose, "checkAll(1); 'ok'");
    ASSERT_TRUE(SearchPageTest::ClickForReal(loose, "document.querySelector(\"img[title='保存此页选择题录到Folivex']\")"));
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return cancel.Count() == 1; }, "the folder chooser"));
    EXPECT_TRUE(Folivex::Test::DispatchQueued());
  }
  EXPECT_EQ(wos_.SeenOf("/OutboundService.do").size(), exports);
  {
    OnModal<FolIO::FolderChooserDlg> pick(
        [](FolIO::FolderChooserDlg& chooser) { Folivex::Test::PickChooserFolder(chooser, "另选"); });
    EXPECT_EQ(ImportTicked(loose), "将本页选中的2条题录导入到“另选”？");
    EXPECT_EQ(pick.Count(), 1);
  }
  ASSERT_TRUE(DispatchUntil([&] { return notices_.size() == 2; }));
  EXPECT_EQ(Records(notices_[1].link)[0], "肺癌的早期诊断||" + In(otherFolderId_));
}

TEST_F(WebOfScienceImportTest, AnotherDatabaseOpenedDuringTheDownloadGetsNothing) {
  // The export is answered once the other database has taken the first's
  // place, which happens once the export's request has come.
  const auto replaced = std::make_shared<std::atomic<bool>>(false);
  export_.Answer("/ETS/saveDataToRef.do", [replaced](const httplib::Request&, httplib::Response& response) {
    Folivex::Test::PollUntil([&] { return replaced->load(); });
    response.set_content(kChineseExport, "text/plain; charset=utf-8");
  });
  CLIBrowserSearchView* view = OpenSite(34, wos_.Base() + "/summary", folderId_);
  ASSERT_TRUE(view);
  const CComPtr<IUserTable> other = OpenDatabase("另一个库.fvd");
  wxTimer switcher;
  switcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (*replaced || export_.SeenOf("/ETS/saveDataToRef.do").empty()) return;
    GetSysManager()->ReplaceDatabase(other);
    *replaced = true;
  });
  switcher.Start(20);
  bool cancel = false;
  view->DisposalWebOfScienceBeforeNavigate("fromby=self", "", &cancel);
  switcher.Stop();
  EXPECT_TRUE(*replaced);
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(FolderEmpty(folderId_));
  VARIANT_BOOL has = VARIANT_TRUE;
  other->FolderHasRecords(2, &has);
  EXPECT_EQ(has, VARIANT_FALSE);
}

// --- The user's say ------------------------------------------------------------

// A Web of Science list whose page turns a click the user meant for
// something else (its own "关闭广告 ×", an empty spot) into a click that
// reaches the program's record button, which the in-page check takes for
// the user's: the program asks in a box of its own, and only the user's
// 导入 there exports and imports. The page owns every style and script at
// the click.
enum class Gesture { kClickButton, kClickAd, kDoubleClickAd, kClickAdUntilTaken };
enum class Answer { kCancel, kClose, kImport };
struct Clickjacking {
  std::string label;
  // Markup and script put at the end of the list's body.
  std::string page;
  Gesture gesture;
  Answer answer;
};

std::ostream& operator<<(std::ostream& out, const Clickjacking& row) { return out << row.label; }

constexpr const char* kRecordButtons = "img[title='保存此题录到Folivex']";
const std::string kAd = "<div id=\"ad\" style=\"position:fixed;left:600px;top:300px;width:120px;height:40px;"
                        "background:#eee\">关闭广告 ×</div>";
// The record buttons, styled so: over the advertisement's middle, or at an
// empty white spot, on top of everything.
std::string OverTheAd(const std::string& style) {
  return kAd + "<style>" + kRecordButtons + "{position:fixed;left:652px;top:312px;z-index:2147483647;" + style +
         "}</style>";
}
std::string OnEmptySpace(const std::string& style) {
  return std::string("<style>") + kRecordButtons + "{position:fixed;left:300px;top:420px;z-index:2147483647;" +
         style + "}</style>";
}
// A script over every record button.
std::string EachButton(const std::string& body) {
  return std::string("document.querySelectorAll(\"") + kRecordButtons + "\").forEach(function(b){" + body + "});";
}
const std::string kWhiteCover = "position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:2147483647;"
                                "background:#fff";

std::vector<Clickjacking> ClickjackingRows() {
  return {
      {"Zoomed", kAd + "<style>" + kRecordButtons + "{position:fixed;left:0;top:0;zoom:100;"
                 "filter:brightness(0) invert(1);mix-blend-mode:multiply;z-index:2147483647}</style>",
       Gesture::kClickAd, Answer::kCancel},
      {"BlendedIntoWhite", OnEmptySpace("mix-blend-mode:screen"), Gesture::kClickButton, Answer::kClose},
      {"BrightnessInverted", OnEmptySpace("filter:brightness(0) invert(1)"), Gesture::kClickButton, Answer::kCancel},
      {"ClippedToFiveDots",
       OnEmptySpace("clip-path:path('M1 1h2v2h-2zM13 1h2v2h-2zM1 13h2v2h-2zM13 13h2v2h-2zM7 7h2v2h-2z')"),
       Gesture::kClickButton, Answer::kCancel},
      {"MaskBoxImage", OnEmptySpace("-webkit-mask-box-image:linear-gradient(transparent,transparent)"),
       Gesture::kClickButton, Answer::kClose},
      {"ObjectPosition", OnEmptySpace("object-position:40px 40px"), Gesture::kClickButton, Answer::kCancel},
      {"ImportantCover",
       "<style>#cover{pointer-events:none!important}</style><div id=\"cover\" style=\"" + kWhiteCover +
           "\">领取奖品</div>",
       Gesture::kClickButton, Answer::kCancel},
      {"ImportantAfterCover", "<style>body::after{content:'';" + kWhiteCover + ";pointer-events:none!important}</style>",
       Gesture::kClickButton, Answer::kClose},
      {"ClosedShadowRootCover",
       "<div id=\"host\"></div><script>document.getElementById('host').attachShadow({mode:'closed'}).innerHTML="
       "'<div style=\"" + kWhiteCover + ";pointer-events:none\">领取奖品</div>';</script>",
       Gesture::kClickButton, Answer::kCancel},
      {"OpaqueFromMouseUpToClick",
       OverTheAd("opacity:0") + "<script>addEventListener('mouseup',function(){" + EachButton("b.style.opacity='1';") +
           "},true);addEventListener('click',function(){" + EachButton("b.style.opacity='0';") + "});</script>",
       Gesture::kClickAd, Answer::kCancel},
      {"FollowingThePointer",
       kAd + "<script>addEventListener('mousemove',function(e){" +
           EachButton("b.style.cssText='position:fixed;z-index:2147483647;left:'+(e.clientX-8)+'px;top:'+"
                      "(e.clientY-8)+'px';") +
           "},true);</script>",
       Gesture::kClickAd, Answer::kClose},
      {"FlickeringEveryFrame",
       OverTheAd("") + "<script>(function flip(){" +
           EachButton("b.style.visibility=b.style.visibility=='hidden'?'visible':'hidden';") +
           "requestAnimationFrame(flip);})();addEventListener('click',function(){window.clicks=(window.clicks||0)+1;},"
           "true);</script>",
       Gesture::kClickAdUntilTaken, Answer::kCancel},
      {"MovedUnderTheDoubleClick",
       kAd + "<script>addEventListener('click',function(e){" +
           EachButton("b.style.cssText='position:fixed;z-index:2147483647;left:'+(e.clientX-8)+'px;top:'+"
                      "(e.clientY-8)+'px';") +
           "},true);</script>",
       Gesture::kDoubleClickAd, Answer::kCancel},
      {"TheUsersOwnClickAnsweredImport", "", Gesture::kClickButton, Answer::kImport},
  };
}

class ClickjackingTest : public WebOfScienceImportTest, public testing::WithParamInterface<Clickjacking> {};

TEST_P(ClickjackingTest, OnlyTheUsersImportInTheProgramsBoxExportsAndImports) {
  const Clickjacking& row = GetParam();
  std::unique_ptr<Folivex::Test::WindowManager> manager;
  if (row.answer == Answer::kClose) {
    manager = std::make_unique<Folivex::Test::WindowManager>();
    ASSERT_TRUE(manager->IsRunning()) << manager->Error();
  }
  std::string page = WosList(wos_.Base());
  page.insert(page.rfind("</body>"), row.page);
  wos_.Page("/jacked", page);
  const std::string url = wos_.Base() + "/jacked";
  CLIBrowserSearchView* view = OpenSite(34, url, folderId_);
  ASSERT_TRUE(view);

  // What each box showed: its text, caption, owner and default button.
  std::vector<std::string> asked;
  Folivex::Test::OnModal<CMessageBox> answer([&](CMessageBox& box) {
    const wxWeakRef<CMessageBox> alive(&box);
    wxWindow* text = box.FindWindow(CMessageBox::kTextId);
    auto* chosen = dynamic_cast<wxButton*>(box.GetDefaultItem());
    std::string shown = text ? text->GetLabel().utf8_string() : std::string();
    std::erase(shown, '\n');
    asked.push_back(shown + "|" + box.GetTitle().utf8_string() +
                    "|" + (box.GetParent() == frame_ ? "main window" : "another owner") + "|" +
                    (chosen ? chosen->GetLabel().utf8_string() : std::string()));
    auto press = [&](int id) {
      wxWindow* button = box.FindWindow(id);
      ASSERT_TRUE(button);
      ASSERT_TRUE(Folivex::Test::WaitFor([&] { return button->IsEnabled(); }, "the button taking clicks"));
      ASSERT_TRUE(Folivex::Test::ClickOnWindow(
          button, [&] { return button->GetScreenRect().GetPosition() + button->GetSize() / 2; },
          button->GetLabel().utf8_string(), 1, [&] { return !alive || !alive->IsShown(); }));
    };
    switch (row.answer) {
      case Answer::kCancel: press(IDCANCEL); break;
      case Answer::kImport: press(IDOK); break;
      case Answer::kClose: ASSERT_TRUE(manager->RequestClose(&box)); break;
    }
  });
  const std::string refusal = "refused the call of ImportWebOfScienceResult from " + url;
  auto refusals = [&] {
    const std::string log = OwnTraceLog();
    std::size_t count = 0;
    for (std::size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1)) ++count;
    return count;
  };
  const std::size_t refusedBefore = refusals();
  // The click's end: the box the program drew, the page's call refused by
  // the in-page check, or what an import leaves.
  auto settled = [&] {
    return answer.Count() > 0 || !notices_.empty() || refusals() > refusedBefore ||
           !wos_.SeenOf("/OutboundService.do").empty();
  };
  const std::string button = std::string("document.querySelector(\"") + kRecordButtons + "\")";
  const std::string ad = "document.getElementById('ad')";
  switch (row.gesture) {
    case Gesture::kClickButton: ASSERT_TRUE(SearchPageTest::ClickForReal(view, button)); break;
    case Gesture::kClickAd: ASSERT_TRUE(SearchPageTest::ClickForReal(view, ad)); break;
    case Gesture::kDoubleClickAd: ASSERT_TRUE(SearchPageTest::DoubleClickForReal(view, ad)); break;
    case Gesture::kClickAdUntilTaken:
      // Half the frames show the button; a click counts for it when both
      // its press and its release come in such frames. A hand holds the
      // button down for a tenth of a second, some frames: one of a few
      // clicks lands.
      for (int click = 1; click <= 20 && !settled(); ++click) {
        const std::optional<wxPoint> point = SearchPageTest::ScreenPointOf(view, ad);
        ASSERT_TRUE(point);
        wxUIActionSimulator mouse;
        mouse.MouseMove(*point);
        ASSERT_TRUE(Folivex::Test::DispatchInput());
        mouse.MouseDown();
        ASSERT_TRUE(Folivex::Test::DispatchInput());
        Folivex::Test::DispatchFor(std::chrono::milliseconds(100 + 7 * click));
        mouse.MouseUp();
        ASSERT_TRUE(Folivex::Test::DispatchInput());
        ASSERT_TRUE(Folivex::Test::WaitFor(
            [&] { return settled() || Eval(view, "String(window.clicks)") == std::to_string(click); },
            "the page's click"));
        ASSERT_TRUE(Folivex::Test::DispatchQueued());
      }
      break;
  }
  ASSERT_TRUE(Folivex::Test::WaitFor(settled, "the click's end")) << OwnTraceLog();
  const std::string question = "将本页选中的1条题录导入到“肺癌”？|询问|main window|取消(&C)";
  if (row.answer == Answer::kImport) {
    ASSERT_TRUE(DispatchUntil([&] { return notices_.size() == 1; })) << answer.Seen();
    EXPECT_EQ(asked, std::vector<std::string>{question});
    const std::vector<std::string> records = Records(notices_[0].link);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "肺癌的早期诊断||" + In(folderId_));
    EXPECT_EQ(wos_.SeenOf("/OutboundService.do").size(), 1u);
    EXPECT_EQ(export_.SeenOf("/ETS/saveDataToRef.do").size(), 1u);
    return;
  }
  EXPECT_TRUE(Folivex::Test::DispatchQueued());
  // Every box the program drew asked; none was answered 导入.
  EXPECT_LE(asked.size(), 1u);
  if (row.gesture != Gesture::kClickAdUntilTaken) {
    EXPECT_EQ(asked.size(), 1u) << "the page's call was refused";
  }
  for (const std::string& shown : asked) EXPECT_EQ(shown, question);
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(FolderEmpty(folderId_));
  EXPECT_TRUE(wos_.SeenOf("/OutboundService.do").empty()) << "an export started";
  EXPECT_TRUE(export_.SeenOf("/ETS/").empty());
  EXPECT_EQ(Eval(view, "String(document.getElementsByName('fromby').length)"), "0") << "the marker stayed";
  EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Pages, ClickjackingTest, testing::ValuesIn(ClickjackingRows()),
                         [](const testing::TestParamInfo<Clickjacking>& info) { return info.param.label; });

}  // namespace
