#pragma once
// The rules every request of a browser-search page goes under, in the
// browser's own loader (the page's script cannot reach it):
// - a request to a host other than the top page's carries no cookie and
//   stores none (the sites' sessions go with their own pages only);
// - a request to a site's origin that a frame of another origin makes
//   (a fetch, a picture, the frame's own address) carries none either;
// - Web of Science's export start, in any spelling a server reads as it
//   (ExportAddresses), and its export host are reached by the top page's
//   own navigation only: a frame, a page's fetch or any other load of
//   theirs is not sent at all.
// Where the top page itself may go, the rules cannot tell (they do not see
// who asks for a navigation): the view decides that (ExportAddresses::
// TopNavigationAllowed), and the tabs pages open.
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
