// "使用系统的代理设置" for the pages of the web views: their requests go the
// way the desktop's proxy says, as the downloads' do. WebKit's network
// process asks GIO's default proxy resolver, which without a desktop reads
// the environment. The network process inherits the environment once, when
// the first view starts it: this program is of its own, and that view is
// made only after the proxy is named.

#include "SRC/DHTMLCtrl.h"
#include "SRC/WebPagePolicy.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WebViewScript.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <mutex>
#include <vector>

namespace {

using Folivex::Test::EvaluateInView;
using Folivex::Test::LoopbackHttpServer;
using Folivex::Test::ScopedEnv;
using Folivex::Test::WaitFor;

auto Page(const char* title) {
  return [title](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string("<html><head><title>") + title + "</title></head><body></body></html>",
                         "text/html; charset=utf-8");
  };
}

TEST(WebViewProxy, PagesGoThroughTheSystemsProxy) {
  LoopbackHttpServer origin;
  origin.Get("/page.htm", Page("direct"));
  origin.Start();
  LoopbackHttpServer proxy;
  std::mutex lock;
  std::vector<std::string> proxied;
  proxy.Get(R"(http://.*)", [&](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard guard(lock);
      proxied.push_back(request.method + " " + request.path);
    }
    Page("proxied")(request, response);
  });
  proxy.Start();
  ScopedEnv http("http_proxy", proxy.BaseUrl().c_str());
  ScopedEnv noProxy("no_proxy", nullptr);
  ScopedEnv noProxyUpper("NO_PROXY", nullptr);

  auto* frame = new wxFrame(nullptr, wxID_ANY, "proxy", wxDefaultPosition, wxSize(400, 300));
  auto* html = new CDHTMLCtrl(frame);
  html->SetPolicy(CWebPagePolicy::OutsidePages());
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(html, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  const std::string page = origin.BaseUrl() + "/page.htm";
  html->Navigate(wxString::FromUTF8(page));
  const auto title = [&] { return EvaluateInView(html->GetWebView(), "document.title"); };
  EXPECT_TRUE(WaitFor([&] { return !title().empty(); }, "the page's title", title));
  EXPECT_EQ(title(), "proxied");
  {
    std::lock_guard guard(lock);
    EXPECT_EQ(proxied, (std::vector<std::string>{"GET " + page}));
  }
  frame->Destroy();
}

}  // namespace
