// The page scheme in real web views: pages load, outside pages run no
// script, a page's alerts and script errors stop nothing, the external
// object reaches the program, and the scheme outlives the views.
#include <chrono>
#include <functional>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <webkit2/webkit2.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/SnapshotList.h"
#include "Folivex/recordview/pages/WebProtocolFilter.h"
#include "Folivex/recordview/pages/tests/FakeFeeds.h"
#include "Folivex/recordview/pages/tests/PageTestSupport.h"
#include "SRC/DHTMLCtrl.h"

namespace {

using Folivex::Test::PageFolder;
using Folivex::Test::WritePack;

bool DispatchUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

void Settle(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  DispatchUntil([&] { return std::chrono::steady_clock::now() > until; });
}

// The application's one registration, made before the first view.
CWebProtocolFilter& Filter() {
  static CWebProtocolFilter filter;
  return filter;
}

class Loaded : public IDHTMLCtrlSink {
 public:
  void OnDocumentComplete(const std::string& url) override { urls.push_back(url); }
  std::vector<std::string> urls;
};

class PagesInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Filter().Register("folivex"), S_OK);
    OpenView();
  }
  void TearDown() override { CloseView(); }

  void OpenView() {
    frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(0, 0), wxSize(800, 600));
    view = new CDHTMLCtrl(frame);
    view->SetSink(&loaded);
    frame->Show();
  }
  void CloseView() {
    if (frame) frame->Destroy();
    frame = nullptr;
    view = nullptr;
    wxTheApp->ProcessIdle();
  }

  // Loads the address and waits until the page has finished.
  bool Load(const std::string& url) {
    loaded.urls.clear();
    view->Navigate(wxString::FromUTF8(url));
    return DispatchUntil([&] { return !loaded.urls.empty(); });
  }
  std::string Title() const { return view->GetWebView()->GetCurrentTitle().utf8_string(); }

  // The page as WebKit draws it (a copy of the screen can lag behind the
  // web process).
  void Screenshot(const std::string& name) {
    Settle(500);
    const auto folder = Folivex::Test::BuildProgramFolder().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    struct Shot {
      bool done = false;
      cairo_surface_t* surface = nullptr;
    } shot;
    auto* native = static_cast<WebKitWebView*>(view->GetWebView()->GetNativeBackend());
    webkit_web_view_get_snapshot(
        native, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* s = static_cast<Shot*>(data);
          s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          s->done = true;
        },
        &shot);
    ASSERT_TRUE(DispatchUntil([&] { return shot.done; }));
    ASSERT_NE(shot.surface, nullptr);
    EXPECT_EQ(cairo_surface_write_to_png(shot.surface, (folder / name).c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot.surface);
  }

  PageFolder folder;
  wxFrame* frame = nullptr;
  CDHTMLCtrl* view = nullptr;
  Loaded loaded;
};

TEST_F(PagesInBrowser, AServedPageLoads) {
  folder.Write("Xslt/hello.htm", "<html><head><title>你好，页面</title></head><body>内容</body></html>");
  ASSERT_TRUE(Load("folivex://local/hello.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "你好，页面"; })) << Title();
}

TEST_F(PagesInBrowser, SnapshotPagesRunNoScript) {
  const std::string page = "<html><head><meta charset=\"utf-8\"><title>保存的网页</title></head><body>"
                           "<script>document.title = 'changed';</script></body></html>";
  WritePack(folder.Root() / "page.kni", {{"Content.htm", page}});
  ASSERT_TRUE(Load(BuildNetIdUrl((folder.Root() / "page.kni").string())));
  Settle(300);
  EXPECT_EQ(Title(), "保存的网页");

  // Planted: the same page as a plain file of the program runs its script.
  folder.Write("Xslt/scripted.htm", page);
  ASSERT_TRUE(Load("folivex://local/scripted.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "changed"; })) << Title();
}

TEST_F(PagesInBrowser, FeedItemPagesRunNoScript) {
  Folivex::Test::FeedsInstalled feeds;
  auto& item = feeds.AddItem(12);
  item.values[emTitle] = Variant(std::string("慢性心力衰竭患者药物治疗依从性的影响因素"));
  item.values[emLink] = Variant(std::string("https://example.org/articles/12"));
  item.values[emPubDate] = Variant::Date(45000.5);
  item.values[emAuthor] = Variant(std::string("王明, 李华"));
  item.values[emDescription] = Variant(std::string(
      "<p><b>目的</b> 探讨慢性心力衰竭患者药物治疗依从性及其影响因素。</p>"
      "<p><b>方法</b> 对 412 例患者进行问卷调查，采用 logistic 回归分析。</p>"
      "<p><b>结果</b> 依从性良好者占 61.4%。</p>"
      "<script>document.title = 'changed';</script>"));
  ASSERT_TRUE(Load(BuildRssItemUrl(12)));
  Settle(300);
  EXPECT_EQ(Title(), "慢性心力衰竭患者药物治疗依从性的影响因素");
  Screenshot("recordview_feed_item.png");
}

TEST_F(PagesInBrowser, TheStyledErrorPage) {
  Folivex::Test::FeedsInstalled feeds;
  ASSERT_TRUE(Load("folivex://local/Rss?ID=404"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "无法显示页面"; })) << Title();
  Settle(1000);
  Screenshot("recordview_error_page.png");
}

TEST_F(PagesInBrowser, AlertsAndMissingFunctionsStopNothing) {
  folder.Write("Xslt/errors.htm",
               "<html><head><title>start</title></head><body>"
               "<script>noSuchFunction();</script>"
               "<script>alert('x'); confirm('y'); prompt('z'); document.title = 'after';</script>"
               "</body></html>");
  ASSERT_TRUE(Load("folivex://local/errors.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "after"; }, std::chrono::seconds(10))) << Title();
}

TEST_F(PagesInBrowser, TheExternalObjectReachesTheProgram) {
  std::vector<std::string> received;
  view->AddExternalMethod("notify", [&](const std::vector<std::string>& arguments) { received = arguments; });
  view->SetExternalLookup("GetFont", {{"Size", 16}, {"Name", std::string("宋体")}});
  folder.Write("Xslt/external.htm",
               "<html><head><title>x</title></head><body><script>"
               "window.external.notify('中文', 2);"
               "document.title = window.external.GetFont('size') + 1 + ' ' + window.external.GetFont('NAME');"
               "</script></body></html>");
  ASSERT_TRUE(Load("folivex://local/external.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, (std::vector<std::string>{"中文", "2"}));
  // The title reaches the program after the message that was sent before it.
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "17 宋体"; })) << Title();
}

TEST_F(PagesInBrowser, PagesStillLoadAfterTheFirstViewIsGone) {
  folder.Write("Xslt/again.htm", "<html><head><title>again</title></head><body></body></html>");
  ASSERT_TRUE(Load("folivex://local/again.htm"));
  CloseView();
  Settle(200);
  OpenView();
  ASSERT_TRUE(Load("folivex://local/again.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "again"; })) << Title();
}

TEST_F(PagesInBrowser, AnUnregisteredSchemeAnswersNothing) {
  folder.Write("Xslt/gone.htm", "<html><head><title>gone</title></head><body></body></html>");
  ASSERT_EQ(Filter().Unregister(), S_OK);
  view->Navigate("folivex://local/gone.htm");
  Settle(1000);
  EXPECT_NE(Title(), "gone");
  ASSERT_EQ(Filter().Register("folivex"), S_OK);
  ASSERT_TRUE(Load("folivex://local/gone.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "gone"; })) << Title();
}

TEST_F(PagesInBrowser, CreateFromStaticTakesThePlaceholdersPlace) {
  auto* placeholder = new wxWindow(frame, 1234, wxPoint(10, 20), wxSize(300, 200));
  CDHTMLCtrl* hosted = new CDHTMLCtrl();
  ASSERT_TRUE(hosted->CreateFromStatic(1234, frame));
  static_cast<void>(placeholder);
  EXPECT_EQ(frame->FindWindow(1234), hosted);
  EXPECT_EQ(hosted->GetRect(), wxRect(10, 20, 300, 200));
  CDHTMLCtrl* none = new CDHTMLCtrl();
  EXPECT_FALSE(none->CreateFromStatic(999, frame));
  delete none;
}

}  // namespace
