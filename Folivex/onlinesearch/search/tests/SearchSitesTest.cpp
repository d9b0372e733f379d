/*
 * Checks the online-search window's rules as plain functions: which site a search code means, how
 * a result caption is cut, where a plug-in page and its tip go, and which page a tree node opens.
 * Most tests walk a table of literal inputs and expected values, and a failure prints the code,
 * label or node of its row. No window or fixture is needed and the tests share no state, so they
 * can run in any order.
 */
#include "Folivex/onlinesearch/search/SearchSites.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace SearchSites;

// The low word is the site and the high word the kind of search: 0x10004 gives site 4, kind 1.
// Kind 1 is expected for sites 4 and 5 and kind 2 for sites 1 and 3, so 0x20004 has no target.
TEST(SearchSitesTest, DecodesSearchCodes) {
  struct Case {
    std::int32_t code;
    std::optional<SearchTarget> target;
  };
  const Case cases[] = {
      {0x10004, SearchTarget{4, 1}}, {0x20001, SearchTarget{1, 2}}, {0x10005, SearchTarget{5, 1}},
      {0x20003, SearchTarget{3, 2}}, {0x10000, std::nullopt},       {0x10006, std::nullopt},
      {0x1FFFF, std::nullopt},       {0x00001, std::nullopt},       {0x30001, std::nullopt},
      {static_cast<std::int32_t>(0xFFFF0001), std::nullopt},        {0x20004, std::nullopt},
      {0x20005, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeSearchCode(c.code), c.target) << std::hex << c.code;
}

TEST(SearchSitesTest, CaptionKeepsThirtyCharactersOnOneLine) {
  const std::string head = "　　检索结果：";
  const std::string thirty(30, 'a');
  EXPECT_EQ(ResultCaption(std::string(29, 'a')), head + std::string(29, 'a'));
  EXPECT_EQ(ResultCaption(thirty), head + thirty);
  // A text over thirty characters keeps 27 and gains three dots, so the cut text is again thirty
  // long.
  EXPECT_EQ(ResultCaption(thirty + "b"), head + std::string(27, 'a') + "...");
  // Characters, not bytes: thirty-one Chinese characters are cut too.
  std::string chinese;
  for (int i = 0; i < 31; ++i) chinese += "肺";
  // Each of these characters takes three bytes in UTF-8, so 27 characters are 81 bytes.
  EXPECT_EQ(ResultCaption(chinese), head + chinese.substr(0, 27 * 3) + "...");
  // Each control character becomes one blank, so the line break "\r\n" leaves two.
  EXPECT_EQ(ResultCaption("lung\r\ncancer\t\x01"), head + "lung  cancer  ");
  const std::string caption = ResultCaption(std::string(10000, '\n'));
  EXPECT_EQ(caption.find('\n'), std::string::npos);
  EXPECT_EQ(caption, head + std::string(27, ' ') + "...");
  EXPECT_EQ(ResultCaption(""), head);
}

// With the tip, 270 of the width is set aside: 900 leaves 630 for the plug-in and the tip starts
// at 640. At 600 the plug-in stays at its least width of 430, so the whole grows to 700.
TEST(SearchSitesTest, LaysOutPluginPages) {
  struct Case {
    const char* label;
    int mode;
    Size client;
    bool tip;
    int info;
    PluginLayout layout;
  };
  const Case cases[] = {
      {"search 600 wide with tip", 1, {600, 400}, true, 0, {Size{430, 520}, 440, {240, 520}, {700, 530}}},
      {"search 900 wide with tip", 1, {900, 700}, true, 0, {Size{630, 520}, 640, {240, 520}, {900, 700}}},
      {"search without tip", 1, {600, 400}, false, 0, {std::nullopt, std::nullopt, {0, 0}, {600, 400}}},
      {"update strategy", 2, {500, 900}, false, 0, {Size{610, 530}, std::nullopt, {0, 0}, {610, 900}}},
      {"result, info 1", 0, {700, 200}, false, 1, {Size{822, 300}, std::nullopt, {0, 0}, {822, 300}}},
      {"result, info 4", 0, {700, 200}, false, 4, {Size{714, 300}, std::nullopt, {0, 0}, {714, 300}}},
      {"result, wide", 0, {1000, 500}, false, 1, {Size{1000, 500}, std::nullopt, {0, 0}, {1000, 500}}},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutPluginView(c.mode, c.client, c.tip, c.info), c.layout) << c.label;
}

// Nodes 3 and 7 give sites 1 and 5, the node less two; 2 and 8 lie just outside that range.
TEST(SearchSitesTest, MapsTreeNodesToPages) {
  struct Case {
    int node;
    PageOfNode page;
  };
  const Case cases[] = {
      {3, {PageKind::kSearch, 1}},          {7, {PageKind::kSearch, 5}},          {31, {PageKind::kBrowser, 0}},
      {34, {PageKind::kBrowser, 0}},        {51, {PageKind::kUpdateStrategy, 1}}, {60, {PageKind::kUpdateStrategy, 1}},
      {52, {PageKind::kUpdateStrategy, 2}}, {61, {PageKind::kUpdateStrategy, 2}}, {54, {PageKind::kUpdateStrategy, 3}},
      {62, {PageKind::kUpdateStrategy, 3}}, {0, {PageKind::kNone, 0}},          {2, {PageKind::kNone, 0}},
      {30, {PageKind::kNone, 0}},           {50, {PageKind::kNone, 0}},         {53, {PageKind::kNone, 0}},
      {8, {PageKind::kNone, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(PageOfNodeCode(c.node), c.page) << c.node;
}

TEST(SearchSitesTest, EverySitePageHasItsOwnChildId) {
  // Starting b after a compares each pair once. SiteOf must return an entry for every number up to
  // kSiteCount.
  for (int a = 1; a <= kSiteCount; ++a)
    for (int b = a + 1; b <= kSiteCount; ++b) EXPECT_NE(SiteOf(a)->childId, SiteOf(b)->childId) << a << " " << b;
  EXPECT_EQ(SiteOf(0), nullptr);
  EXPECT_EQ(SiteOf(6), nullptr);
}

}  // namespace
