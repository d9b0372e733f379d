#pragma once
// The rules every request of a browser-search page goes under, in the
// browser's own loader (the page's script cannot reach it):
// - a request to a host other than the top page's carries no cookie and
//   stores none (the sites' sessions go with their own pages only);
// - Web of Science's export start and its export host are reached by the
//   top page's own navigation only: a frame, a page's fetch or any other
//   load of theirs is not sent at all.
// Window-free text; the view loads it with ApplyBrowserRequestRules.

#include <string>

#include "Folivex/onlinesearch/search/BrowserSites.h"

class wxWebView;

// The rules as the browser's content rule list (JSON).
std::string BrowserRequestRules(const BrowserSites::Addresses& addresses);

// Loads the rules into the view before its first page. When the browser
// does not take them (noted in the trace log), the view loads pages as any
// browser does.
void ApplyBrowserRequestRules(wxWebView* view, const std::string& rules);
