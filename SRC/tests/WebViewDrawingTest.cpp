// The program's web views draw a page's scroll bars in a place of their own
// beside the page. Floating ones fade in whenever a view is shown again (a
// ribbon tab or a browser tab chosen) and out a while later, a frame at a
// time, each frame redrawing the window around the view: a resting program
// stayed busy for seconds after every page switch. A bar of its own place
// narrows the page by its width and is drawn once. Leaves
// build/screenshots/web-page-scroll-bar.png.

#include "SRC/DHTMLCtrl.h"
#include "SRC/WebPagePolicy.h"
#include "tests/support/EventWait.h"
#include "tests/support/WebViewScript.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <string>

namespace {

using Folivex::Test::EvaluateInView;
using Folivex::Test::WaitFor;

TEST(WebViewDrawing, AScrollBarTakesAPlaceOfItsOwnBesideThePage) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "scroll bars", wxDefaultPosition, wxSize(400, 300));
  auto* html = new CDHTMLCtrl(frame);
  html->SetShowScrollBars(true);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(html, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  html->ShowPage("<html><head><title>long</title></head><body style='margin:0'>"
                 "<div style='height:3000px'>text</div></body></html>",
                 "about:blank");
  const auto title = [&] { return EvaluateInView(html->GetWebView(), "document.title"); };
  ASSERT_TRUE(WaitFor([&] { return title() == "long"; }, "the long page", title));
  // The width the bar leaves the page; 0 while it floats over the text.
  const auto barWidth = [&] {
    return EvaluateInView(html->GetWebView(), "String(window.innerWidth - document.documentElement.clientWidth)");
  };
  const auto hasPlace = [&] {
    const std::string width = barWidth();
    return !width.empty() && width != "0";
  };
  EXPECT_TRUE(WaitFor(hasPlace, "a scroll bar beside the page", barWidth));
  Folivex::Test::SaveWindowScreenshot(frame, "web-page-scroll-bar.png");
  frame->Destroy();
}

}  // namespace
