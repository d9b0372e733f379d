// The CNKI record page reader: the PDF address a page names, and the pages
// that name none or try to lead elsewhere.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Folivex/services/freefile/CnkiPage.h"

namespace {

struct PageCase {
  const char* label;
  std::string page;
  // std::nullopt means the page must yield no address; a string is compared whole, from scheme to
  // last parameter.
  std::optional<std::string> address;
};

TEST(CnkiPage, FindsThePdfAddressUnderTheSitesKcmsPath) {
  // The trailing slash matters: an expected address is this text, then "kcms/", then the page's
  // link from "download.aspx" through "dflag=pdfdown".
  const std::string site = "https://kns.example.cn/";
  // In the page with two links, a search forward from the first "download.aspx" would take in
  // both; only a search back from the marker gives filename=b. From "a way up" on, each page has
  // start and marker in order, so what lies between them must cause the refusal.
  const PageCase cases[] = {
      {"the record page's link, &amp; decoded",
       "<a href='download.aspx?filename=4kXd&amp;tablename=CJFD&amp;dflag=pdfdown'>PDF下载</a>",
       "https://kns.example.cn/kcms/download.aspx?filename=4kXd&tablename=CJFD&dflag=pdfdown"},
      {"the start nearest before the marker of several",
       "download.aspx?filename=a&dflag=cajdown download.aspx?filename=b&dflag=pdfdown",
       "https://kns.example.cn/kcms/download.aspx?filename=b&dflag=pdfdown"},
      {"&amp;amp; is decoded once, as a browser reads it",
       "download.aspx?filename=a&amp;amp;dflag=pdfdown",
       "https://kns.example.cn/kcms/download.aspx?filename=a&amp;dflag=pdfdown"},
      {"the start after the marker (reversed markers)", "x?dflag=pdfdown download.aspx?filename=a", std::nullopt},
      {"no marker", "download.aspx?filename=a&dflag=cajdown", std::nullopt},
      {"an empty page", "", std::nullopt},
      {"a way up out of /kcms/", "download.aspx?filename=../../admin&dflag=pdfdown", std::nullopt},
      {"another host", "download.aspx?filename=//other.host/x&dflag=pdfdown", std::nullopt},
      {"a user part", "download.aspx?filename=a@other.host&dflag=pdfdown", std::nullopt},
      {"a blank inside", "download.aspx?filename=a b&dflag=pdfdown", std::nullopt},
      {"a quote ends the attribute", "download.aspx?filename=a\"onclick=x&dflag=pdfdown", std::nullopt},
      {"bytes that are not GBK", "download.aspx?filename=\xff\xfe&dflag=pdfdown", std::nullopt},
      {"GBK text (Chinese) is no address character", "download.aspx?filename=\xd6\xd0&dflag=pdfdown", std::nullopt},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the label tells which page failed.
  for (const PageCase& c : cases) EXPECT_EQ(FindCnkiPdfAddress(c.page, site), c.address) << c.label;
}

// The page's link has the form accepted above, so the missing address is down to the site
// argument.
TEST(CnkiPage, AnEmptySiteGivesNoAddress) {
  EXPECT_EQ(FindCnkiPdfAddress("download.aspx?filename=a&dflag=pdfdown", ""), std::nullopt);
}

}  // namespace
