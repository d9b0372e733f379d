#pragma once
// When a browser search tab shows a page whole. The view's address names a
// load as soon as it is asked for, and the view is not busy until the load
// begins, so address and busy flag alone can pass before the page is there
// (a back command sent then leaves from the page before).

#include <string>

#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"
#include "tests/support/WebViewScript.h"

namespace SearchPageTest {

// True once the document shown is `url` (any web page when `url` is empty)
// and has loaded.
inline bool ShowsLoadedPage(CLIBrowserSearchView* view, const std::string& url) {
  if (view->GetWebView()->IsBusy()) return false;
  if (!url.empty() && view->CurrentUrl() != url) return false;
  const std::string shown = Folivex::Test::EvaluateInView(
      view->GetWebView(), "document.readyState == 'complete' ? location.href : ''");
  return url.empty() ? shown.rfind("http", 0) == 0 : shown == url;
}

}  // namespace SearchPageTest
