/*
 * Checks how the stored order of search databases is read from a comma-separated text and written
 * back. Each table row goes through Parse, Format and Parse again, so a row covers both the
 * reading of loose input and the stability of what is saved. Separate tests cover a long text and
 * the table of databases behind the numbers.
 */
#include "Folivex/onlinesearch/SearchPluginOrder.h"

#include <gtest/gtest.h>

namespace {

using Numbers = std::vector<int>;

struct OrderCase {
  const char* label;
  std::string stored;
  Numbers listed;
  std::string saved;
};

class SearchPluginOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(SearchPluginOrderTest, ListsAndSaves) {
  const OrderCase& c = GetParam();
  const Numbers listed = SearchPluginOrder::Parse(c.stored);
  EXPECT_EQ(listed, c.listed);
  EXPECT_EQ(SearchPluginOrder::Format(listed), c.saved);
  EXPECT_EQ(SearchPluginOrder::Parse(c.saved), listed) << "what is saved reads back the same";
}

// Pieces that name no database are dropped one by one, as in "9,x,,3", which leaves 3. Only when
// nothing is left does the default 2,3,4 take over, as for "9,x". Repeats and gaps in the order
// are kept as stored.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchPluginOrderTest,
    testing::Values(OrderCase{"Default", "2,3,4", {2, 3, 4}, "2,3,4"},
                    OrderCase{"MissingOneStaysMissing", "4,2", {4, 2}, "4,2"},
                    OrderCase{"Empty", "", {2, 3, 4}, "2,3,4"},
                    OrderCase{"BlanksOnly", "  \t ", {2, 3, 4}, "2,3,4"},
                    OrderCase{"NoDatabase", "9,x", {2, 3, 4}, "2,3,4"},
                    OrderCase{"RepeatedKeptTwice", "2,2,3", {2, 2, 3}, "2,2,3"},
                    OrderCase{"OthersSkipped", "9,x,,3", {3}, "3"},
                    OrderCase{"NegativeIsNoDatabase", "-2,3", {3}, "3"},
                    OrderCase{"LeadingDigitsRead", "2abc", {2}, "2"},
                    OrderCase{"BlanksBeforeDigits", " 4, 3", {4, 3}, "4,3"},
                    OrderCase{"PastTheIntRange", "99999999999999999999,4", {4}, "4"},
                    OrderCase{"ThousandCommas", std::string(1000, ','), {2, 3, 4}, "2,3,4"}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.label; });

TEST(SearchPluginOrderLargeTest, HundredKilobytesKeepEveryDatabasePiece) {
  std::string text;
  size_t pieces = 0;
  // Each round adds seven characters with one valid number, so 14629 rounds pass 100 KB.
  for (; text.size() < 100 * 1024; ++pieces) text += "9,x,3,,";
  const Numbers listed = SearchPluginOrder::Parse(text);
  EXPECT_EQ(listed, Numbers(pieces, 3));
  const std::string saved = SearchPluginOrder::Format(listed);
  // One digit for each entry and a comma between neighbours: 14629 entries take 29257 characters.
  EXPECT_EQ(saved.size(), 2 * pieces - 1);
  EXPECT_EQ(SearchPluginOrder::Parse(saved), listed);
}

TEST(SearchPluginOrderTableTest, NamesAndPlugins) {
  ASSERT_EQ(SearchPluginOrder::Databases().size(), 3u);
  const SearchPluginOrder::Database* wanfang = SearchPluginOrder::FindDatabase(3);
  ASSERT_NE(wanfang, nullptr);
  EXPECT_STREQ(wanfang->Name, "万方数据库");
  EXPECT_STREQ(wanfang->PluginId, "{B875E263-B966-4ce1-AA8F-1BF17DDF898D}");
  EXPECT_STREQ(SearchPluginOrder::FindDatabase(4)->PluginId, "{B875E263-B966-4ce1-AA8F-1BF17DDF898E}");
  // 1 and 5 lie just outside the known numbers 2 to 4.
  EXPECT_EQ(SearchPluginOrder::FindDatabase(1), nullptr);
  EXPECT_EQ(SearchPluginOrder::FindDatabase(5), nullptr);
}

}  // namespace
