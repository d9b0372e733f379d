#pragma once
// A click of the user on an element of the page a browser search tab shows:
// real input through the display (the page sees a trusted click), not a
// script's click(). `element` is a script expression of the element, in a
// frame of the page's own origin too.

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"
#include "tests/support/EventWait.h"
#include "tests/support/PaintWait.h"
#include "tests/support/WebViewScript.h"

namespace SearchPageTest {

// Where on the screen the user sees the element's centre, the view's tab in
// front and the element scrolled into sight; nullopt when it is not on the
// page.
inline std::optional<wxPoint> ScreenPointOf(CLIBrowserSearchView* view, const std::string& element) {
  // The view's tab in front, as the user would have it.
  for (wxWindow *child = view, *parent = view->GetParent(); parent; child = parent, parent = parent->GetParent())
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(parent)) {
      const int at = book->FindPage(child);
      if (at != wxNOT_FOUND && book->GetSelection() != at) book->SetSelection(static_cast<size_t>(at));
    }
  if (!Folivex::Test::DispatchUntil([&] { return view->GetWebView()->IsShownOnScreen(); })) return std::nullopt;
  const std::string at = Folivex::Test::EvaluateInView(
      view->GetWebView(),
      "(function(){var e=" + element +
          ";if(!e)return '';e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
          "var x=r.left+r.width/2,y=r.top+r.height/2;var w=e.ownerDocument.defaultView;"
          "while(w.frameElement){var f=w.frameElement.getBoundingClientRect();x+=f.left+w.frameElement.clientLeft;"
          "y+=f.top+w.frameElement.clientTop;w=w.parent;}return Math.round(x)+','+Math.round(y);})()");
  const std::size_t comma = at.find(',');
  if (comma == std::string::npos) return std::nullopt;
  if (wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(view))) top->Raise();
  return view->GetWebView()->GetScreenPosition() +
         wxPoint(std::atoi(at.substr(0, comma).c_str()), std::atoi(at.substr(comma + 1).c_str()));
}

// False when the element is not on the page or the click did not reach it.
inline bool ClickForReal(CLIBrowserSearchView* view, const std::string& element) {
  const std::optional<wxPoint> point = ScreenPointOf(view, element);
  return point && static_cast<bool>(Folivex::Test::ClickOnScreen(*point));
}

// Two clicks as one double click of the user, on the element's centre as
// it stood before the first.
inline bool DoubleClickForReal(CLIBrowserSearchView* view, const std::string& element) {
  const std::optional<wxPoint> point = ScreenPointOf(view, element);
  if (!point) return false;
  wxUIActionSimulator mouse;
  mouse.MouseMove(*point);
  if (!Folivex::Test::DispatchInput()) return false;
  mouse.MouseDblClick();
  return static_cast<bool>(Folivex::Test::DispatchInput());
}

}  // namespace SearchPageTest
