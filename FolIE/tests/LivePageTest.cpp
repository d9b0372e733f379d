// The page a browser view shows, read by the serialiser: the same pack as
// the page's own bytes give, selections, a page left as it was, and a page
// whose script tries to reach the capture.

#include "FolIE/HtmlSnapshot.h"
#include "FolIE/LivePage.h"
#include "FolIE/ParsedPage.h"
#include "FolIE/tests/PackReader.h"
#include "Platform/MemoryStream.h"
#include "SRC/DHTMLCtrl.h"
#include "SRC/WebPagePolicy.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/WebViewScript.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

namespace {

using Folivex::Test::DispatchUntil;
using Folivex::Test::EvaluateInView;

const std::string kLiveGif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);

const std::string kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Clip page</title>"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"site.css\">"
    "<style>p{background:url(dot.gif)}</style></head>"
    "<body><p class=\"lead\">Hello <b>clip</b> world</p><img src=\"dot.gif\" alt=\"dot\">"
    "<table><tbody><tr><td id=\"one\">first cell</td><td id=\"two\">second cell</td></tr></tbody></table>"
    "<form action=\"/post\"><input type=\"submit\" value=\"Send\"></form>"
    "<iframe src=\"frame.htm\"></iframe></body></html>";

class LivePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/page.htm", [](const httplib::Request&, httplib::Response& r) { r.set_content(kPage, "text/html; charset=utf-8"); });
    server_.Get("/frame.htm", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html><head></head><body><img src=\"dot.gif\">in frame</body></html>", "text/html; charset=utf-8");
    });
    server_.Get("/dot.gif", [](const httplib::Request&, httplib::Response& r) { r.set_content(kLiveGif, "image/gif"); });
    server_.Get("/site.css", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("body{background:url(dot.gif)}", "text/css");
    });
    server_.Start();
    frame_ = new wxFrame(nullptr, wxID_ANY, "capture", wxDefaultPosition, wxSize(800, 600));
    html_ = new CDHTMLCtrl(frame_);
    html_->SetPolicy(CWebPagePolicy::OutsidePages().FollowWebLinks());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(html_, 1, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->Show();
    html_->Navigate(wxString::FromUTF8(server_.BaseUrl() + "/page.htm"));
    ASSERT_TRUE(DispatchUntil([&] {
      return EvaluateInView(html_->GetWebView(), "document.readyState === 'complete' && "
                                                 "document.querySelector('iframe').contentDocument.body !== null ? "
                                                 "'yes' : 'no'") == "yes";
    }));
  }

  void TearDown() override { frame_->Destroy(); }

  std::shared_ptr<const IHtmlPage> Live(bool selection = false) {
    std::string error;
    auto page = CLivePage::Read(html_->GetWebView(), error, selection);
    EXPECT_TRUE(page) << error;
    return page;
  }

  static Folivex::Test::PackEntries Pack(const IHtmlPage& page, bool selection) {
    CHtmlSnapshot snapshot;
    auto stream = CMemoryStream::Create();
    EXPECT_TRUE(snapshot.SnapshotToStream(page, stream.Get(), selection));
    return Folivex::Test::ReadPack(stream->Bytes());
  }

  Folivex::Test::LoopbackHttpServer server_;
  wxFrame* frame_ = nullptr;
  CDHTMLCtrl* html_ = nullptr;
};

TEST_F(LivePageTest, TheShownPagePacksAsItsBytesDo) {
  const auto live = Live();
  ASSERT_TRUE(live);
  EXPECT_EQ(live->Title(), "Clip page");
  const auto livePack = Pack(*live, false);
  const auto parsedPack = Pack(CParsedPage(kPage, server_.BaseUrl() + "/page.htm"), false);
  std::vector<std::string> liveNames, parsedNames;
  for (const auto& [name, bytes] : livePack) liveNames.push_back(name);
  for (const auto& [name, bytes] : parsedPack) parsedNames.push_back(name);
  EXPECT_EQ(liveNames, parsedNames);
  EXPECT_EQ(livePack.at("Content.htm"), parsedPack.at("Content.htm"));
  EXPECT_EQ(livePack.at("__Content__/frame.htm"), parsedPack.at("__Content__/frame.htm"));
  EXPECT_EQ(livePack.at("__Content__/dot.gif"), kLiveGif);
}

TEST_F(LivePageTest, ASelectionInACellIsPackedWithItsTableAndThePageStays) {
  wxWebView* view = html_->GetWebView();
  const std::string before = EvaluateInView(view, "document.documentElement.outerHTML");
  EvaluateInView(view,
                 "(function(){const t=document.getElementById('one').firstChild;const r=document.createRange();"
                 "r.setStart(t,2);r.setEnd(t,7);const s=getSelection();s.removeAllRanges();s.addRange(r);"
                 "return 'ok';})()");
  const auto live = Live();
  ASSERT_TRUE(live);
  EXPECT_EQ(live->SelectionText(), "rst c");
  const std::string content = Pack(*live, true).at("Content.htm");
  EXPECT_NE(content.find("\r\n<BODY>\r\n<TABLE>\r\n<TBODY>\r\n<TR>\r\n<TD id=\"one\">rst c</TD></TR></TBODY></TABLE></BODY>"),
            std::string::npos)
      << content;
  EXPECT_NE(content.find("<TITLE>Clip page</TITLE>"), std::string::npos);
  EXPECT_EQ(EvaluateInView(view, "document.documentElement.outerHTML"), before);

  // Over two cells: the first cell closes, the second opens.
  EvaluateInView(view,
                 "(function(){const r=document.createRange();r.setStart(document.getElementById('one').firstChild,6);"
                 "r.setEnd(document.getElementById('two').firstChild,6);const s=getSelection();s.removeAllRanges();"
                 "s.addRange(r);return 'ok';})()");
  const auto two = Live();
  ASSERT_TRUE(two);
  EXPECT_NE(Pack(*two, true).at("Content.htm").find("<TD id=\"one\">cell</TD>\r\n<TD id=\"two\">second</TD></TR>"),
            std::string::npos);
}

TEST_F(LivePageTest, ASelectionInAFrameOfThePagesOriginIsTheSelection) {
  wxWebView* view = html_->GetWebView();
  EvaluateInView(view,
                 "(function(){const f=document.querySelector('iframe');const d=f.contentDocument;"
                 "const t=d.body.lastChild;const r=d.createRange();r.setStart(t,3);r.setEnd(t,8);"
                 "getSelection().removeAllRanges();const s=f.contentWindow.getSelection();s.removeAllRanges();"
                 "s.addRange(r);return 'ok';})()");
  const auto selected = Live(true);
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->SelectionText(), "frame");
  EXPECT_EQ(selected->Location(), server_.BaseUrl() + "/frame.htm");
  const std::string content = Pack(*selected, true).at("Content.htm");
  EXPECT_NE(content.find("\r\n<BODY>frame</BODY>"), std::string::npos) << content;

  // The whole page is still the page shown, frame and all.
  const auto whole = Live(false);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Title(), "Clip page");
  EXPECT_TRUE(whole->SelectionText().empty());

  // Nothing selected anywhere: no selection, and the page is the shown one.
  EvaluateInView(view, "document.querySelector('iframe').contentWindow.getSelection().removeAllRanges(); 'ok'");
  const auto none = Live(true);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->SelectionText().empty());
  EXPECT_EQ(none->Title(), "Clip page");
}

// The controls the browser search adds to a site's page (in a box marked
// as the program's own) are no part of its capture; the page's own
// elements around them are.
TEST_F(LivePageTest, TheProgramsOwnControlsAreLeftOut) {
  EvaluateInView(html_->GetWebView(),
                 "document.getElementById('one').insertAdjacentHTML('beforeend', '<span data-folivex-own "
                 "style=\"display:contents\"><img title=\"import-bar\"><input id=\"downloadfulltext\" "
                 "type=\"checkbox\">import all</span>'); 'ok'");
  const auto live = Live();
  ASSERT_TRUE(live);
  const std::string content = Pack(*live, false).at("Content.htm");
  EXPECT_EQ(content.find("import-bar"), std::string::npos) << content;
  EXPECT_EQ(content.find("import all"), std::string::npos) << content;
  EXPECT_EQ(content.find("downloadfulltext"), std::string::npos) << content;
  EXPECT_NE(content.find("first cell"), std::string::npos) << content;
}

TEST_F(LivePageTest, PageScriptFindsNothingOfTheCapture) {
  // What page script can look for: a bridge, an object, the serialiser's
  // world. None is there.
  const std::string found = EvaluateInView(
      html_->GetWebView(),
      "JSON.parse('[' + [typeof window.external, typeof window.MenuIE, "
      "typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.capture), "
      "typeof window.page].map(t => '\"' + t + '\"').join(',') + ']').join(' ')");
  EXPECT_EQ(found, "undefined undefined undefined undefined");

  // What the page's world changes does not reach the serialiser, which
  // runs in a world of its own.
  const auto before = Live();
  ASSERT_TRUE(before);
  EvaluateInView(html_->GetWebView(),
                 "JSON.stringify = function () { return '{\"nodes\":[]}'; };"
                 "Array.from = function () { throw new Error('x'); }; 'ok'");
  const auto after = Live();
  ASSERT_TRUE(after);
  EXPECT_EQ(Pack(*after, false).at("Content.htm"), Pack(*before, false).at("Content.htm"));
}

}  // namespace
