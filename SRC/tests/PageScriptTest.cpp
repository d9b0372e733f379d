// A window closed while one of its page's answers is awaited (the user's
// Alt+F4 as the record page loads and the editor asks the page where the
// caret goes) is deleted after the wait, not under the code that waits.

#include "SRC/DHTMLCtrl.h"
#include "SRC/PageScript.h"
#include "tests/support/EventWait.h"
#include "tests/support/WebViewScript.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/weakref.h>
#include <wx/webview.h>

namespace {

using Folivex::Test::EvaluateInView;
using Folivex::Test::WaitFor;

TEST(PageScript, AWindowClosedDuringTheWaitGoesAfterIt) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "page script", wxDefaultPosition, wxSize(300, 200));
  auto* html = new CDHTMLCtrl(frame);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(html, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  html->ShowPage("<html><head><title>ready</title></head><body>text</body></html>", "about:blank");
  const auto title = [&] { return EvaluateInView(html->GetWebView(), "document.title"); };
  ASSERT_TRUE(WaitFor([&] { return title() == "ready"; }, "the page", title));

  wxWeakRef<wxFrame> alive(frame);
  // The close comes in while the answer is awaited.
  frame->CallAfter([frame] { frame->Close(true); });
  wxString answer;
  EXPECT_TRUE(RunScriptAndWait(html->GetWebView(), "document.title", &answer));
  EXPECT_EQ(answer, "ready");
  EXPECT_TRUE(alive) << "the window went while its page's answer was awaited";
  EXPECT_FALSE(PageScriptAwaited());
  EXPECT_TRUE(WaitFor([&] { return !alive; }, "the closed window gone after the wait"));
  if (alive) alive->Destroy();
}

}  // namespace
