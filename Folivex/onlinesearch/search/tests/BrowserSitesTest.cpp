// The browser search's window-free rules: captions of loaded pages, which
// site an address shows, the places the bridge answers and what the
// address box accepts.

#include "Folivex/onlinesearch/search/BrowserSites.h"

#include <gtest/gtest.h>

namespace {

using namespace BrowserSites;

// Every address has a port of its own, so a result shows which entry it came from. The values are
// matched by position: CNKI has 8002 for its start page and 8003 for its results, Web of Science
// 8005, 8006 and 8007 for home, application and export.
Addresses Local() {
  return {"http://127.0.0.1:8001",       "http://127.0.0.1:8002/kns/index.html", "http://127.0.0.1:8003",
          "http://127.0.0.1:8004/",      "http://127.0.0.1:8005/home",          "http://127.0.0.1:8006",
          "http://127.0.0.1:8007"};
}

// Titles of up to 30 characters stay whole. The first sample has 25 letters, a blank and 14 more,
// 40 in all, and is cut at the blank; with the blank after 31 letters it is out of range and 27
// characters are kept. A blank right after 20 letters still counts, and a line break becomes a
// blank.
TEST(BrowserSitesTest, PageCaptionCutsAtABlankBetween20And30OrAt27) {
  const std::string blankAt25 = std::string(25, 'a') + " " + std::string(14, 'b');
  const std::string noBlank = std::string(40, 'c');
  const std::string blankAt31 = std::string(31, 'd') + " " + std::string(8, 'e');
  struct Case {
    std::string title, caption;
  };
  for (const Case& c : {Case{blankAt25, std::string(25, 'a') + "..."}, Case{noBlank, std::string(27, 'c') + "..."},
                        Case{blankAt31, std::string(27, 'd') + "..."}, Case{std::string(30, 'x'), std::string(30, 'x')},
                        Case{"", ""}, Case{std::string(20, 'f') + " " + std::string(20, 'g'), std::string(20, 'f') + "..."},
                        Case{"肺癌\n化疗", "肺癌 化疗"},
                        Case{std::string(10000, 'z'), std::string(27, 'z') + "..."}}) {
    // The message shows only the start of the title, since one sample is 10,000 characters long.
    EXPECT_EQ(PageCaption(c.title), c.caption) << c.title.substr(0, 50);
  }
  // Characters, not bytes: 35 Chinese characters keep 27 of them.
  std::string chinese;
  // Each of these characters takes three bytes, so a cut at 27 bytes would leave just 9 of them.
  for (int i = 0; i < 35; ++i) chinese += "肺";
  std::string expected;
  for (int i = 0; i < 27; ++i) expected += "肺";
  EXPECT_EQ(PageCaption(chinese), expected + "...");
}

// Port 80011 begins with the digits of 8001, so comparing address prefixes would wrongly find
// PubMed there. CNKI and Web of Science are recognised at their result and application addresses
// (8003, 8006), not at their start pages (8002, 8005). An error page belongs to no site, even at a
// site's address.
TEST(BrowserSitesTest, TheSiteOfAnAddressGoesByOriginInTheOrderOfTheSites) {
  const Addresses sites = Local();
  struct Case {
    const char* url;
    bool error;
    int site;
  };
  for (const Case& c : {Case{"http://127.0.0.1:8001/pubmed/?term=x", false, kPubMed},
                        Case{"HTTP://127.0.0.1:8001/pubmed", false, kPubMed},
                        Case{"http://127.0.0.1:8001/pubmed", true, kNoSite},
                        Case{"http://127.0.0.1:80011/pubmed", false, kNoSite},
                        Case{"http://127.0.0.1:8002/kns/brief", false, kNoSite},
                        Case{"http://127.0.0.1:8003/kns/brief/result.aspx?dbPrefix=SCDB", false, kCnki},
                        Case{"http://127.0.0.1:8004/scholar?q=x", false, kGoogleScholar},
                        Case{"http://127.0.0.1:8006/summary.do", false, kWebOfScience},
                        Case{"http://127.0.0.1:8005/summary.do", false, kNoSite},
                        Case{"about:blank", false, kNoSite}, Case{"folivex://local/x", false, kNoSite}}) {
    EXPECT_EQ(SiteOfPage(c.url, c.error, sites), c.site) << c.url;
  }
  EXPECT_EQ(SiteOfPage("http://127.0.0.1:8001/", false, Addresses{}), kNoSite) << "nothing configured";
}

TEST(BrowserSitesTest, StartPagesAndBridgePlacesComeFromTheSettingsOnly) {
  const Addresses sites = Local();
  EXPECT_EQ(StartPage(kPubMed, sites), "http://127.0.0.1:8001/pubmed/");
  EXPECT_EQ(StartPage(kCnki, sites), "http://127.0.0.1:8002/kns/index.html");
  EXPECT_EQ(StartPage(kWebOfScience, sites), "http://127.0.0.1:8005/home");
  EXPECT_EQ(StartPage(kPubMed, Addresses{}), "");
  // Each of the seven settings gives one place, reduced to its origin: the path /kns/index.html is
  // gone from the second.
  EXPECT_EQ(BridgePlaces(sites).size(), 7u);
  EXPECT_EQ(BridgePlaces(sites)[1], "http://127.0.0.1:8002");
  // A file address, one with a user name in it and one of the program's own scheme each give no
  // place.
  Addresses odd;
  odd.pubmed = "file:///etc/";
  odd.cnki = "http://user@elsewhere.example/";
  odd.google = "folivex://local/";
  EXPECT_TRUE(BridgePlaces(odd).empty());
  // "&", "#" and "+" have a meaning of their own in an address and must be escaped, or the term
  // would end early or change; the blank is sent as "+".
  EXPECT_EQ(PubmedSearchAddress(sites, "肺癌 & copd#1+2"),
            "http://127.0.0.1:8001/pubmed/?term=%E8%82%BA%E7%99%8C+%26+copd%231%2B2");
  EXPECT_EQ(FolderKeyOf(kGoogleScholar), std::string("IMPORTPATH_GSBS"));
  EXPECT_EQ(FolderKeyOf(0), nullptr);
}

TEST(BrowserSitesTest, TheAddressBoxOpensWebAddressesOnly) {
  struct Case {
    const char* typed;
    const char* address;
  };
  for (const Case& c : {Case{"http://127.0.0.1:8001/x", "http://127.0.0.1:8001/x"},
                        Case{"  https://example.org  ", "https://example.org"},
                        Case{"www.ncbi.nlm.nih.gov/pubmed", "http://www.ncbi.nlm.nih.gov/pubmed"},
                        Case{"localhost.localdomain:8080/a", "http://localhost.localdomain:8080/a"},
                        Case{"about:blank", "about:blank"}, Case{"file:///etc/passwd", ""},
                        Case{"folivex://local/Rss?ID=1", ""}, Case{"javascript:alert(1)", ""},
                        Case{"javascript:alert(1).x", ""}, Case{"data:text/html,<b>x</b>", ""},
                        Case{"肺癌 化疗", ""}, Case{"hello", ""}, Case{"", ""}, Case{"a.b:x/", ""},
                        Case{"line\nbreak.org", ""}}) {
    EXPECT_EQ(AddressOfTyped(c.typed), c.address) << c.typed;
  }
}

}  // namespace
