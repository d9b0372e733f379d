#pragma once
// Web of Science's export start ("/OutboundService.do" on the application
// host) and its export host, judged as a browser sends an address and as
// a server reads it. The export takes the user's session with the site, so
// the site's own top page alone may reach it: a page cannot slip past the
// judgement by spelling the address another way ("Outbound%53ervice.do",
// "//OutboundService.do", "HTTP://Host", a user name before the host).
// Window-free.

#include <string>
#include <string_view>

#include "Folivex/onlinesearch/search/BrowserSites.h"

namespace ExportAddresses {

// The address as a server reads it: scheme and host in lower case, no user
// name, no default port, escapes of unreserved characters ("%53") decoded
// in the path, runs of "/" in the path one, no fragment; the query as it
// stands. Empty for anything but an http(s) address.
std::string Normalised(std::string_view url);

// "scheme://host[:port]" of the address as Normalised gives it; empty for
// anything but an http(s) address.
std::string OriginOf(std::string_view url);

enum class Target { kNone, kStart, kExportHost };
// Which export address the address names: the export start (its path in
// any case, a path parameter after ";" aside) or anything on the export
// host. kNone for other addresses and when the installation names none.
Target TargetOf(std::string_view url, const BrowserSites::Addresses& addresses);

// A move of the view's top page, as the browser is about to make it.
struct TopNavigation {
  std::string url;
  std::string method;
  // The request's Origin header: the origin of the page or frame that
  // sends a post; empty without one.
  std::string origin;
  // The address the view shows now.
  std::string shown;
  // The program's own move: the address box, the toolbar, the history.
  bool programs = false;
};

// Whether the top page may go there: anywhere but the export addresses;
// there only on the program's own move, or with a post that a page of the
// origin shown sends, that origin being the site's application or export
// host (the site's own page). A frame of another origin, another host's
// page or a page's own GET does not take the session there.
bool TopNavigationAllowed(const TopNavigation& navigation, const BrowserSites::Addresses& addresses);

}  // namespace ExportAddresses
