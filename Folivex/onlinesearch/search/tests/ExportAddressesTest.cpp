// Web of Science's export addresses as a browser sends them and a server
// reads them, and which moves of the top page may go there.

#include "Folivex/onlinesearch/search/ExportAddresses.h"

#include <gtest/gtest.h>

namespace {

using namespace ExportAddresses;

// The application and export hosts differ in name as well as port, so a sample can pair one's name
// with the other's port. The capital in "Localhost" makes the tests depend on host names being
// compared without regard to case.
BrowserSites::Addresses Installed() {
  BrowserSites::Addresses addresses;
  addresses.webOfScience = "http://127.0.0.1:8005/home";
  addresses.webOfScienceApp = "http://127.0.0.1:8006";
  addresses.webOfScienceExport = "http://Localhost:8007/";
  return addresses;
}

// Scheme and host become lower case, user name, default port and fragment go, and repeated slashes
// shrink to one. Escapes in the path are decoded only where that cannot change its structure: %41
// becomes "A" but %2F stays. The query is left alone, so x=%53 remains, and an empty path becomes
// "/". Anything but http or https with a host gives an empty text.
TEST(ExportAddressesTest, TheAddressAsAServerReadsIt) {
  const struct {
    const char* url;
    const char* normalised;
  } cases[] = {
      {"http://127.0.0.1:8006/Outbound%53ervice.do?action=go", "http://127.0.0.1:8006/OutboundService.do?action=go"},
      {"http://127.0.0.1:8006//OutboundService.do", "http://127.0.0.1:8006/OutboundService.do"},
      {"HTTP://User:pw@LOCALHOST:80/a///b%2Fc%7e%41%2e?x=%53#part", "http://localhost/a/b%2Fc~A.?x=%53"},
      {"https://host:443", "https://host/"},
      // An escape cut short, or of no hex digits, stays as it is.
      {"http://host/%5", "http://host/%5"},
      {"http://host/%zz%4", "http://host/%zz%4"},
      {"ftp://host/file", ""},
      {"javascript:alert(1)", ""},
      {"http:///path", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Normalised(c.url), c.normalised) << c.url;
}

TEST(ExportAddressesTest, TheExportStartAndHostInAnySpelling) {
  const struct {
    const char* url;
    Target target;
  } cases[] = {
      {"http://127.0.0.1:8006/OutboundService.do?action=go", Target::kStart},
      {"http://127.0.0.1:8006/Outbound%53ervice.do?action=go", Target::kStart},
      {"http://127.0.0.1:8006/%4Futbound%73ervice%2Edo", Target::kStart},
      {"http://127.0.0.1:8006//OutboundService.do?action=go", Target::kStart},
      {"http://127.0.0.1:8006/outboundservice.DO", Target::kStart},
      {"http://127.0.0.1:8006/OutboundService.do;jsessionid=1", Target::kStart},
      {"http://someone@127.0.0.1:8006/OutboundService.do", Target::kStart},
      {"http://localhost:8007/ETS/saveDataToRef.do", Target::kExportHost},
      {"HTTP://LOCALHOST:8007", Target::kExportHost},
      {"http://x@localhost:8007/", Target::kExportHost},
      {"http://127.0.0.1:8006/summary", Target::kNone},
      {"http://127.0.0.1:8006/OutboundService.dox", Target::kNone},
      {"http://127.0.0.1:8006/x/OutboundService.do", Target::kNone},
      // Escaped, "/" is no path separator to a server.
      {"http://127.0.0.1:8006/%2FOutboundService.do", Target::kNone},
      {"http://127.0.0.1:80060/OutboundService.do", Target::kNone},
      {"http://localhost:8006/OutboundService.do", Target::kNone},
      {"https://127.0.0.1:8006/OutboundService.do", Target::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(TargetOf(c.url, Installed()), c.target) << c.url;
  // Empty settings must match nothing, or every address would count as an export address on such
  // an installation.
  EXPECT_EQ(TargetOf("http://127.0.0.1:8006/OutboundService.do", BrowserSites::Addresses{}), Target::kNone)
      << "an installation naming no site";
}

// A move to an export address passes only as a POST whose origin and shown page both belong to the
// application or export host. Either one alone is not enough: a frame on port 9000 inside the
// site's page fails by its origin, and the site's origin with a page elsewhere fails by its page.
TEST(ExportAddressesTest, OnlyTheSitesOwnPostOrTheProgramsOwnMoveGoesThere) {
  const std::string start = "http://127.0.0.1:8006/OutboundService.do?action=go";
  const std::string page = "http://127.0.0.1:8006/summary";
  const std::string exportPage = "http://localhost:8007/ETS/saveDataToRef.do";
  const struct {
    const char* row;
    // The values are the target address, the method, the origin, the page shown and, in the
    // address box row alone, the mark of the program's own move. That mark lets a GET to the
    // export start pass although another host's page is shown.
    TopNavigation navigation;
    bool allowed;
  } rows[] = {
      {"the site's own form", {start, "POST", "http://127.0.0.1:8006", page}, true},
      {"the site's reply posting on to the export host",
       {exportPage, "POST", "http://127.0.0.1:8006", "http://127.0.0.1:8006/OutboundService.do?action=go"}, true},
      {"the export host's page posting to itself", {exportPage, "POST", "http://localhost:8007", exportPage}, true},
      {"the address box", {start, "GET", "", "http://elsewhere/", true}, true},
      {"a page elsewhere, anywhere else", {"http://127.0.0.1:8006/summary", "GET", "", "http://elsewhere/"}, true},
      {"a frame of another origin in the site's page", {start, "POST", "http://localhost:9000", page}, false},
      {"a frame whose origin is hidden", {start, "POST", "null", page}, false},
      {"a post without an origin", {start, "POST", "", page}, false},
      {"another host's page", {start, "POST", "http://elsewhere", "http://elsewhere/prize"}, false},
      {"the site's origin posting from another host's page", {start, "POST", "http://127.0.0.1:8006",
                                                              "http://elsewhere/prize"}, false},
      {"another configured site's page", {start, "POST", "http://127.0.0.1:8005", "http://127.0.0.1:8005/home"},
       false},
      {"the site's own page moving itself by GET", {start, "GET", "", page}, false},
      {"another host's page setting its location", {start, "GET", "", "http://elsewhere/prize"}, false},
      {"the export host by GET", {exportPage, "GET", "", page}, false},
  };
  // The row's text is printed on failure, because several rows share the same target address and
  // differ only in origin or page.
  for (const auto& row : rows) EXPECT_EQ(TopNavigationAllowed(row.navigation, Installed()), row.allowed) << row.row;
}

}  // namespace
