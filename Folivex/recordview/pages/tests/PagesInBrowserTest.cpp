// The page scheme in real web views: pages load, outside pages run no
// script, a page's alerts and script errors stop nothing, the external
// object reaches the program, and the scheme outlives the views.
#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>

#include <httplib.h>

#include "tests/support/WebViewScript.h"
#include "tests/support/WebViewWaits.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <webkit2/webkit2.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/SnapshotList.h"
#include "Folivex/recordview/pages/WebProtocolFilter.h"
#include "Folivex/recordview/pages/tests/FakeFeeds.h"
#include "Folivex/recordview/pages/tests/PageTestSupport.h"
#include "SRC/DHTMLCtrl.h"
#include "SRC/WebPageOpen.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using Folivex::Test::PageFolder;
using Folivex::Test::WritePack;

using Folivex::Test::DispatchUntil;
using Folivex::Test::WaitFor;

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
  // Waits for the completion of this address: the last page's own load (a
  // form it sent, a link it followed) can still complete after the request.
  bool Load(const std::string& url) {
    loaded.urls.clear();
    view->Navigate(wxString::FromUTF8(url));
    return DispatchUntil([&] { return std::find(loaded.urls.begin(), loaded.urls.end(), url) != loaded.urls.end(); });
  }
  std::string Title() const { return view->GetWebView()->GetCurrentTitle().utf8_string(); }
  std::string Url() const {
    const gchar* uri = webkit_web_view_get_uri(static_cast<WebKitWebView*>(view->GetWebView()->GetNativeBackend()));
    return uri ? uri : "";
  }
  // Runs the script as the program would (not as the page), answering its
  // result as text, or "" when it could not run.
  std::string Evaluate(const std::string& script) { return Folivex::Test::EvaluateInView(view->GetWebView(), script); }
  // What the page did so far (its scripts, its messages to the bridge, its
  // navigations put to the policy) has reached the program.
  void AfterThePageActed() {
    ASSERT_TRUE(Folivex::Test::WaitForPageTimers([&](const std::string& script) { return Evaluate(script); }));
  }
  // Waits for every navigation the view puts to the program's policy until
  // one goes to an address holding `part`.
  ::testing::AssertionResult AwaitNavigationTo(const std::string& part, const std::function<void()>& action) {
    std::vector<std::string> asked;
    const auto watch = [&](wxWebViewEvent& event) {
      event.Skip();
      asked.push_back(event.GetURL().utf8_string());
    };
    view->GetWebView()->Bind(wxEVT_WEBVIEW_NAVIGATING, watch);
    action();
    const auto reached = [&] {
      return std::ranges::any_of(asked, [&](const std::string& url) { return url.find(part) != std::string::npos; });
    };
    auto result = WaitFor(reached, "a navigation to " + part, [&] {
      std::string text;
      for (const std::string& url : asked) text += "[" + url + "]";
      return text;
    });
    view->GetWebView()->Unbind(wxEVT_WEBVIEW_NAVIGATING, watch);
    return result;
  }

  // The page as WebKit draws it (a copy of the screen can lag behind the
  // web process), once its fonts are in.
  void Screenshot(const std::string& name) {
    const auto state = [&] { return Evaluate("document.readyState + ' ' + document.fonts.status"); };
    ASSERT_TRUE(WaitFor([&] { return state() == "complete loaded"; }, "the page's fonts", state));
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
  // The page's own script would have run before its load finished.
  EXPECT_EQ(Evaluate("document.title"), "保存的网页");

  // Planted: the same script as a program's own script file runs.
  folder.Write("Xslt/scripted.js", "document.title = 'changed';");
  folder.Write("Xslt/scripted.htm", "<html><head><title>x</title><script src=\"scripted.js\"></script></head></html>");
  ASSERT_TRUE(Load("folivex://local/scripted.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "changed"; })) << Title();
}

// A saved page shows the frames its pack holds, with their script blocked
// too; a frame of another saved page, or of a program page, stays empty.
TEST_F(PagesInBrowser, SnapshotPagesFrameOnlyTheirOwnPack) {
  WritePack(folder.Root() / "other.kni", {{"Content.htm", "<html><body>other pack</body></html>"}});
  folder.Write("Xslt/program.htm", "<html><body>program page</body></html>");
  const std::string other = BuildNetIdUrl((folder.Root() / "other.kni").string());
  WritePack(folder.Root() / "framed.kni",
            {{"Content.htm", "<html><head><meta charset=\"utf-8\"><title>T</title></head><body>"
                             "<iframe id=\"own\" src=\"__Content__/f.htm\"></iframe>"
                             "<iframe id=\"other\" src=\"" + other + "\"></iframe>"
                             "<iframe id=\"program\" src=\"folivex://local/program.htm\"></iframe></body></html>"},
             {"__Content__/f.htm", "<html><body>in the frame<script>document.body.textContent = 'ran';</script>"
                                   "</body></html>"}});
  ASSERT_TRUE(Load(BuildNetIdUrl((folder.Root() / "framed.kni").string())));
  const auto frameText = [&](const char* id) {
    return Evaluate(std::string("(function(){const d=document.getElementById('") + id +
                    "').contentDocument;return d&&d.body?d.body.innerText.trim():'';})()");
  };
  // Once every frame's document is complete, their scripts would have run.
  const std::string complete =
      "(function(){var s=document.readyState;document.querySelectorAll('iframe').forEach(function(f){"
      "var d=f.contentDocument;s+=' '+(d?d.readyState:'none');});return s;})()";
  const auto framesIn = [&] {
    return Evaluate(complete).find("loading") == std::string::npos && !frameText("own").empty();
  };
  EXPECT_TRUE(WaitFor(framesIn, "the frames' documents", [&] { return Evaluate(complete); }));
  EXPECT_EQ(frameText("own"), "in the frame") << "the frame's script ran";
  EXPECT_EQ(frameText("other"), "");
  EXPECT_EQ(frameText("program"), "");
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
  EXPECT_EQ(Evaluate("document.title"), "慢性心力衰竭患者药物治疗依从性的影响因素");
  Screenshot("recordview_feed_item.png");
}

TEST_F(PagesInBrowser, TheStyledErrorPage) {
  Folivex::Test::FeedsInstalled feeds;
  ASSERT_TRUE(Load("folivex://local/Rss?ID=404"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "无法显示页面"; })) << Title();
  Screenshot("recordview_error_page.png");
}

TEST_F(PagesInBrowser, AlertsAndMissingFunctionsStopNothing) {
  folder.Write("Xslt/missing.js", "noSuchFunction();");
  folder.Write("Xslt/alerts.js", "alert('x'); confirm('y'); prompt('z'); document.title = 'after';");
  folder.Write("Xslt/errors.htm",
               "<html><head><title>start</title></head><body>"
               "<script src=\"missing.js\"></script><script src=\"alerts.js\"></script>"
               "</body></html>");
  ASSERT_TRUE(Load("folivex://local/errors.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "after"; })) << Title();
}

TEST_F(PagesInBrowser, TheExternalObjectReachesTheProgram) {
  std::vector<std::string> received;
  view->AddExternalMethod("notify", [&](const std::vector<std::string>& arguments) { received = arguments; });
  view->SetExternalLookup("GetFont", {{"Size", 16}, {"Name", std::string("宋体")}});
  folder.Write("Xslt/external.js",
               "window.external.notify('中文', 2);"
               "document.title = window.external.GetFont('size') + 1 + ' ' + window.external.GetFont('NAME');");
  folder.Write("Xslt/external.htm",
               "<html><head><title>x</title></head><body><script src=\"external.js\"></script></body></html>");
  ASSERT_TRUE(Load("folivex://local/external.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, (std::vector<std::string>{"中文", "2"}));
  // The title reaches the program after the message that was sent before it.
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "17 宋体"; })) << Title();
}

TEST_F(PagesInBrowser, PagesStillLoadAfterTheFirstViewIsGone) {
  folder.Write("Xslt/again.htm", "<html><head><title>again</title></head><body></body></html>");
  ASSERT_TRUE(Load("folivex://local/again.htm"));
  // The browser's view is gone (disposed), not only its window.
  bool gone = false;
  g_object_weak_ref(
      G_OBJECT(view->GetWebView()->GetNativeBackend()),
      [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &gone);
  CloseView();
  ASSERT_TRUE(WaitFor([&] { return gone; }, "the first view's disposal"));
  OpenView();
  ASSERT_TRUE(Load("folivex://local/again.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "again"; })) << Title();
}

TEST_F(PagesInBrowser, AnUnregisteredSchemeAnswersNothing) {
  folder.Write("Xslt/gone.htm", "<html><head><title>gone</title></head><body></body></html>");
  ASSERT_EQ(Filter().Unregister(), S_OK);
  std::vector<std::string> failed;
  const auto watch = [&](wxWebViewEvent& event) {
    event.Skip();
    failed.push_back(event.GetURL().utf8_string());
  };
  view->GetWebView()->Bind(wxEVT_WEBVIEW_ERROR, watch);
  loaded.urls.clear();
  view->Navigate("folivex://local/gone.htm");
  // The failure, then the end of the failed load.
  EXPECT_TRUE(WaitFor(
      [&] {
        return std::ranges::count(failed, "folivex://local/gone.htm") > 0 &&
               std::ranges::count(loaded.urls, "folivex://local/gone.htm") > 0;
      },
      "the failed load of the page", [&] { return "the title " + Title(); }));
  view->GetWebView()->Unbind(wxEVT_WEBVIEW_ERROR, watch);
  EXPECT_NE(Title(), "gone");
  ASSERT_EQ(Filter().Register("folivex"), S_OK);
  ASSERT_TRUE(Load("folivex://local/gone.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "gone"; })) << Title();
}

// A view navigated as soon as it is made shows the owner's page, though its
// policy would not let a page go there, and its sink hears of that page
// alone (nothing of the empty page the browser starts with).
TEST_F(PagesInBrowser, AViewNavigatedAsSoonAsItIsMadeShowsTheOwnersPageAlone) {
  Folivex::Test::LoopbackHttpServer outside;
  outside.Get("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><head><title>owner</title></head></html>", "text/html");
  });
  outside.Start();
  const std::string url = outside.BaseUrl() + "/page";
  CloseView();
  loaded.urls.clear();
  OpenView();
  ASSERT_FALSE(view->Policy().MayNavigate(url));
  view->Navigate(wxString::FromUTF8(url));
  EXPECT_TRUE(WaitFor([&] { return !loaded.urls.empty() && Title() == "owner"; }, "the page's load and title",
                      [&] { return "the title " + Title(); }));
  AfterThePageActed();
  EXPECT_EQ(loaded.urls, std::vector<std::string>{url});
}

// The owner asks for another address while its last one is decided but not
// yet started (the user typed an address as the reader opened): the start
// of the earlier load takes nothing from the later request.
TEST_F(PagesInBrowser, AnAddressAskedWhileTheLastLoadIsStartingLoads) {
  Folivex::Test::LoopbackHttpServer outside;
  outside.Get("/typed", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><head><title>typed</title></head></html>", "text/html");
  });
  outside.Start();
  const std::string url = outside.BaseUrl() + "/typed";
  view->SetPolicy(CWebPagePolicy::OutsidePages().FollowWebLinks());
  ASSERT_FALSE(view->Policy().MayNavigate(url));
  ASSERT_TRUE(Load("about:blank"));
  bool asked = false;
  view->GetWebView()->Bind(wxEVT_WEBVIEW_NAVIGATING, [&](wxWebViewEvent& event) {
    event.Skip();
    if (asked || event.GetURL() != "about:blank") return;
    asked = true;
    // Once the browser has the decision, before it reports the start.
    wxTheApp->CallAfter([&] { view->Navigate(wxString::FromUTF8(url)); });
  });
  view->Navigate("about:blank");
  EXPECT_TRUE(DispatchUntil([&] { return Title() == "typed"; })) << "the view shows " << Url();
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

// The loopback server stands for every outside host: a protected page must
// make it see no request at all.
class RemoteHost {
 public:
  RemoteHost() {
    const auto record = [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard guard(lock_);
        seen_.push_back(request.path);
      }
      // Whatever it serves tries the bridge and marks the title.
      response.set_content("<html><head><title>pwned</title></head><body><script>"
                           "try { window.external.hit('remote'); } catch (e) {}"
                           "try { window.webkit.messageHandlers.folivexExternal.postMessage("
                           "JSON.stringify({method: 'hit', args: ['remote']})); } catch (e) {}"
                           "try { top.document.title = 'pwned'; } catch (e) {}"
                           "</script></body></html>",
                           "text/html");
    };
    server_.Get("/planted/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard guard(lock_);
      response.set_content(planted_[request.matches[1]], "text/html");
    });
    server_.Get("/(.*)", record);
    server_.Start();
  }
  std::string Base() const { return server_.BaseUrl(); }
  void Plant(const std::string& name, const std::string& page) {
    std::lock_guard guard(lock_);
    planted_[name] = page;
  }
  std::vector<std::string> Seen() {
    std::lock_guard guard(lock_);
    return seen_;
  }
  void Forget() {
    std::lock_guard guard(lock_);
    seen_.clear();
  }

 private:
  Folivex::Test::LoopbackHttpServer server_;
  std::mutex lock_;
  std::vector<std::string> seen_;
  std::map<std::string, std::string> planted_;
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

// What a hostile record, feed item or saved page may hold. "R" stands for
// the remote host; `whole` rows are the entire page, the others go into a
// body. An element with the id "l" is clicked by the program after loading.
struct Vector {
  const char* name;
  const char* markup;
  bool whole = false;
  // WebKit itself keeps a web page's links off local files.
  bool firesUnprotected = true;
};

const Vector kVectors[] = {
    {"script", "<script>document.title = 'pwned'; window.external.hit('script');</script>"},
    {"img onerror", "<img src=\"x\" onerror=\"document.title = 'pwned'; window.external.hit('img');\">"},
    {"svg onload", "<svg onload=\"document.title = 'pwned'; window.external.hit('svg');\"></svg>"},
    {"remote frame", "<iframe src=\"R/frame\"></iframe>"},
    {"meta refresh", "<meta http-equiv=\"refresh\" content=\"0;url=R/refresh\">"},
    {"base href", "<base href=\"R/base/\"><img src=\"picture.png\">"},
    {"form action", "<form action=\"R/form\"><input name=\"q\" value=\"1\"><button id=\"l\">go</button></form>"},
    {"javascript link", "<a id=\"l\" href=\"javascript:document.title = 'pwned'; window.external.hit('link');\">x</a>"},
    {"file link", "<a id=\"l\" href=\"file:///etc/hostname\">x</a>", false, false},
    {"remote picture", "<img src=\"R/pixel.png\">"},
    {"css url", "<div style=\"background: url(R/css.png)\">x</div><style>@import url(R/import.css);</style>"
                "<link rel=\"stylesheet\" href=\"R/link.css\">"},
    {"text before the first element",
     "\xEF\xBB\xBFSaved text<title>T</title><script>document.title = 'pwned'; window.external.hit('bom');</script>",
     true},
    {"comment before head",
     "<!-- saved --><head><title>T</title><script>document.title = 'pwned'; window.external.hit('c');</script>"
     "</head><body>x</body>",
     true},
    {"upper-case and malformed tags",
     "<SCRIPT>document.title = 'pwned'; window.external.hit('upper');</SCRIPT>"
     "<IMG SRC=x ONERROR=\"window.external.hit('upper-img')\"><img src=x onerror=window.external.hit('open') /"},
};

std::string PageOf(const Vector& vector, const std::string& remote) {
  std::string page = vector.whole ? vector.markup
                                  : std::string("<html><head><meta charset=\"utf-8\"><title>T</title></head><body>") +
                                        vector.markup + "</body></html>";
  ReplaceAll(page, "R/", remote + "/");
  return page;
}

class HostilePages : public PagesInBrowser {
 protected:
  void SetUp() override {
    PagesInBrowser::SetUp();
    // As the format preview and the attachments preview: pictures load.
    view->SetKeepDefaultDownload(true);
    view->AddExternalMethod("hit", [this](const std::vector<std::string>& arguments) {
      hits.push_back(arguments.empty() ? "" : arguments[0]);
    });
  }
  // Loads the page, lets it act, clicks its link and says what happened.
  // Where the markup is expected to act, waits until it has.
  std::string Effects(const std::string& url, const CWebPagePolicy& policy, const std::string& expectedTitle,
                      bool expectEffect = false) {
    hits.clear();
    remote.Forget();
    view->SetPolicy(policy);
    if (!Load(url)) return "no load";
    Evaluate("(function () { var l = document.getElementById('l'); if (l) l.click(); return 1; })()");
    if (expectEffect) {
      DispatchUntil([&] { return !Observed(url, expectedTitle).empty(); });
      // A move the markup made has ended before the next page is asked for:
      // a load still under way could take that one's place.
      EXPECT_TRUE(WaitFor([&] { return !view->GetWebView()->IsBusy(); }, "the end of the page's move"));
    }
    AfterThePageActed();
    return Observed(url, expectedTitle);
  }
  std::string Observed(const std::string& url, const std::string& expectedTitle) {
    std::string effects;
    if (Title() != expectedTitle) effects += "title " + Title() + "; ";
    for (const std::string& hit : hits) effects += "bridge " + hit + "; ";
    for (const std::string& path : remote.Seen())
      if (!path.starts_with("/planted/")) effects += "request " + path + "; ";
    if (Url() != url) effects += "moved to " + Url() + "; ";
    return effects;
  }

  RemoteHost remote;
  std::vector<std::string> hits;
};

// Each vector through each kind of page that shows outside text: it runs no
// script, reaches no bridge, asks no remote host and moves no view. On an
// unprotected page (served by the remote host itself, bridge and moves
// allowed) the same markup does act, so the rows can fail.
TEST_F(HostilePages, OutsideMarkupStaysInert) {
  Folivex::Test::FeedsInstalled feeds;
  int row = 0;
  for (const Vector& vector : kVectors) {
    SCOPED_TRACE(vector.name);
    const std::string page = PageOf(vector, remote.Base());
    const std::string name = std::to_string(++row);

    WritePack(folder.Root() / (name + ".kni"), {{"Content.htm", page}});
    EXPECT_EQ(Effects(BuildNetIdUrl((folder.Root() / (name + ".kni")).string()), CWebPagePolicy::OutsidePages(), "T"),
              "")
        << "saved web page";

    auto& item = feeds.AddItem(row);
    item.values[emTitle] = Variant(std::string("T"));
    item.values[emDescription] = Variant(page);
    EXPECT_EQ(Effects(BuildRssItemUrl(row), CWebPagePolicy::OutsidePages(), "T"), "") << "feed item";

    // A record field or citation that reached a program page unescaped.
    folder.Write("Xslt/hostile" + name + ".htm", page);
    EXPECT_EQ(Effects("folivex://local/hostile" + name + ".htm", CWebPagePolicy::ProgramPages(), "T"), "")
        << "program page";

    if (!vector.firesUnprotected) continue;
    remote.Plant(name, page);
    const std::string planted = remote.Base() + "/planted/" + name;
    EXPECT_NE(Effects(planted, CWebPagePolicy::ProgramPages().AllowPlace(remote.Base() + "/"), "T", true), "")
        << "unprotected page";
  }
}

// The policy's meta element alone (a page shown from its bytes, as the
// attachments preview does, in a view whose pages may run script) holds
// whatever the page begins with; without it the same page runs its script.
TEST_F(HostilePages, ThePolicyMetaHoldsWhateverThePageBeginsWith) {
  const std::string script = "<script>window.external.hit('x'); document.title = 'pwned';</script>";
  const struct {
    const char* label;
    std::string html;
  } cases[] = {
      {"plain", "<html><head><title>T</title></head><body>" + script + "</body></html>"},
      {"declaration and doctype", "<?xml version=\"1.0\"?><!DOCTYPE html><html><title>T</title>" + script},
      {"comment holding a tag", "<!-- <script> --><title>T</title><p>" + script},
      {"byte-order mark and text", "\xEF\xBB\xBFSaved text <title>T</title><b>" + script},
      {"white space and text", "  \n Saved text" + script + "<title>T</title>"},
      {"unclosed comment", "<!-- <title>T</title>" + script},
      {"unclosed declaration", "<!DOCTYPE html" + script},
  };
  const CWebPagePolicy policy = CWebPagePolicy::ProgramPages().AllowPlace("file:///");
  view->SetPolicy(policy);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const bool guarded : {true, false}) {
      std::string html = c.html;
      if (guarded) InsertContentPolicy(html, CWebPagePolicy::OutsidePages().ContentSecurityPolicy());
      hits.clear();
      loaded.urls.clear();
      view->ShowPage(html, "file:///nowhere/page.htm");
      ASSERT_TRUE(DispatchUntil([&] { return !loaded.urls.empty(); }));
      AfterThePageActed();
      if (guarded)
        EXPECT_TRUE(hits.empty() && Title() != "pwned") << Title();
      else if (std::string(c.label).starts_with("unclosed"))
        EXPECT_TRUE(hits.empty());  // the script is inside the comment
      else
        EXPECT_TRUE(DispatchUntil([&] { return !hits.empty(); })) << "planted";
    }
  }
}

// The bridge answers the top frame of the owner's pages only: not a frame
// of another origin inside such a page (it has no secret); a refresh to a
// page elsewhere is refused; the program's own pages and the owner's
// places (the guide's folder) still reach it.
TEST_F(HostilePages, OnlyTheOwnersPagesReachTheBridge) {
  // Another port is another origin.
  RemoteHost other;
  // The owner's page says when the frame has loaded, its script run: its
  // messages to the bridge would have come before that one.
  remote.Plant("owner", "<html><head><title>T</title></head><body>"
                        "<script>window.external.hit('owner');</script>"
                        "<iframe src=\"" + other.Base() + "/frame\" onload=\"window.external.hit('frame loaded')\">"
                        "</iframe></body></html>");
  // The frame's place is allowed too, or it would not load at all; its
  // script posts straight to the message handler, without the secret.
  view->SetPolicy(CWebPagePolicy::ProgramPages().AllowPlace(remote.Base() + "/planted/").AllowPlace(other.Base()));
  ASSERT_TRUE(Load(remote.Base() + "/planted/owner"));
  const auto seen = [&] {
    std::string text;
    for (const std::string& hit : hits) text += "[" + hit + "]";
    return text;
  };
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return std::ranges::count(hits, "frame loaded") > 0; },
                                     "the frame's load", seen));
  EXPECT_FALSE(other.Seen().empty()) << "the frame loads";
  EXPECT_EQ(hits, (std::vector<std::string>{"owner", "frame loaded"}));

  // A refresh to a page outside the owner's places is refused.
  hits.clear();
  remote.Forget();
  remote.Plant("refresh", "<html><head><title>T</title><meta http-equiv=\"refresh\" content=\"0;url=" + remote.Base() +
                              "/elsewhere\"></head></html>");
  // The refresh is tried (and refused): it would move the view.
  ASSERT_TRUE(AwaitNavigationTo("/elsewhere", [&] { ASSERT_TRUE(Load(remote.Base() + "/planted/refresh")); }));
  // A round trip through the page's process after the decision: a move let
  // through would have started its load by then.
  AfterThePageActed();
  EXPECT_TRUE(hits.empty());
  EXPECT_TRUE(remote.Seen().empty());
  EXPECT_EQ(Url(), remote.Base() + "/planted/refresh");

  // The guide: a page of the owner's folder on disk.
  folder.Write("guide/hit.js", "window.external.hit('guide');");
  const std::string guide = folder.Write("guide/index.htm", "<html><body><script src=\"hit.js\"></script></body></html>");
  const std::string place = "file://" + (folder.Root() / "guide").string() + "/";
  view->SetPolicy(CWebPagePolicy::ProgramPages().AllowPlace(place));
  ASSERT_TRUE(Load(place + "index.htm"));
  EXPECT_TRUE(DispatchUntil([&] { return !hits.empty(); }));
  EXPECT_EQ(hits, (std::vector<std::string>{"guide"}));
}

// A link the user clicks is told apart from a page's own moves by the
// browser's navigation action: on the program's page it goes to the
// desktop's browser, in a reader that follows web links into the view; a
// script's move goes nowhere. Frames never are the page.
class UserLinks : public HostilePages {
 protected:
  void SetUp() override {
    HostilePages::SetUp();
    SetWebPageOpener([this](const std::string& address) {
      opened.push_back(address);
      return true;
    });
    view->SetTopPageHandler([this](CDHTMLCtrl::TopPageLoad load, const std::string& url) {
      topPages.push_back(load == CDHTMLCtrl::TopPageLoad::kStarted ? "started" : url);
    });
  }
  void TearDown() override {
    SetWebPageOpener(nullptr);
    HostilePages::TearDown();
  }
  // A real click of the mouse in the middle of the page's one link.
  void ClickLink() {
    const std::string box = Evaluate(
        "(function(){var r=document.getElementById('l').getBoundingClientRect();"
        "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()");
    ASSERT_NE(box.find(','), std::string::npos) << box;
    const wxPoint inPage(std::stoi(box.substr(0, box.find(','))), std::stoi(box.substr(box.find(',') + 1)));
    frame->Raise();
    wxUIActionSimulator mouse;
    mouse.MouseMove(view->GetWebView()->ClientToScreen(inPage));
    wxYield();
    mouse.MouseClick();
  }
  std::string LinkPage(const std::string& target) {
    return "<html><head><title>T</title></head><body style=\"margin:0\"><a id=\"l\" href=\"" + target +
           "\" style=\"display:block;width:400px;height:300px;background:#ccc\">link</a></body></html>";
  }

  std::vector<std::string> opened;
  std::vector<std::string> topPages;
};

TEST_F(UserLinks, AClickOnTheProgramsPageOpensTheDesktopsBrowserAndAScriptsMoveNothing) {
  const std::string target = remote.Base() + "/clicked";
  folder.Write("Xslt/links.htm", LinkPage(target));
  ASSERT_TRUE(Load("folivex://local/links.htm"));
  // The page's own move first: refused, and nobody opens it.
  Evaluate("location = '" + remote.Base() + "/scripted'; 1");
  Evaluate("document.getElementById('l').click(); 1");
  ClickLink();
  ASSERT_TRUE(DispatchUntil([&] { return !opened.empty(); }))
      << "the click reached no opener; the view shows " << Url();
  EXPECT_EQ(opened, (std::vector<std::string>{target}));
  EXPECT_TRUE(remote.Seen().empty());
  EXPECT_EQ(Url(), "folivex://local/links.htm");
}

TEST_F(UserLinks, AReaderFollowsTheClickedLinkAndItsFramesAreNotThePage) {
  Folivex::Test::FeedsInstalled feeds;
  remote.Plant("framed", "<html><head><title>framed</title></head><body>"
                         "<iframe src=\"" + remote.Base() + "/frame\"></iframe></body></html>");
  const std::string target = remote.Base() + "/planted/framed";
  folder.Write("Xslt/links.htm", LinkPage(target));
  view->SetPolicy(CWebPagePolicy::OutsidePages().FollowWebLinks());
  ASSERT_TRUE(Load("folivex://local/links.htm"));
  topPages.clear();
  loaded.urls.clear();
  ClickLink();
  ASSERT_TRUE(DispatchUntil([&] { return !loaded.urls.empty() && Url() == target; }))
      << "the view shows " << Url();
  ASSERT_TRUE(DispatchUntil([&] {
    return Evaluate("(function(){var d=document.querySelector('iframe').contentDocument;"
                    "return String(!!d&&d.readyState==='complete'&&d.location.pathname==='/frame');})()") == "true";
  })) << "the frame loads";
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(topPages, (std::vector<std::string>{"started", target}));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
