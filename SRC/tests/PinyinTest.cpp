/*
 * Checks that the table's ranks are in range and unique, that lookups follow dictionary order and
 * give -1 outside 0x4E00 to 0x9FA5, and that LessByPinyin sorts journal names to match.
 */
#include "SRC/PinyinRank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SRC/Utility.h"

namespace {

TEST(PinyinRankTable, IsAPermutation) {
  std::vector<bool> seen(kPinyinRankCount);
  for (const std::uint16_t rank : PinyinRankTable) {
    // This has to end the test on failure, because a rank past the end would index outside seen
    // below.
    ASSERT_LT(rank, kPinyinRankCount);
    ASSERT_FALSE(seen[rank]) << "position " << rank << " given twice";
    seen[rank] = true;
  }
}

TEST(PinyinRankTable, TellingCharactersInDictionaryOrder) {
  const char32_t ordered[] = {U'吖', U'阿', U'啊', U'安', U'丁', U'七', U'万', U'一', U'中'};
  // Comparing neighbours is enough: eight pairs settle the order of the nine characters.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_LT(PinyinRank(ordered[i]), PinyinRank(ordered[i + 1]))
        << static_cast<std::uint32_t>(ordered[i]) << " before " << static_cast<std::uint32_t>(ordered[i + 1]);
  }
  EXPECT_EQ(PinyinRank(U'吖'), 0);
  EXPECT_EQ(PinyinRank(U'阿'), 1);
}

TEST(PinyinRankTable, OutsideTheRangeIsMinusOne) {
  EXPECT_EQ(PinyinRank(0x4DFF), -1);
  EXPECT_EQ(PinyinRank(0x9FA6), -1);
  EXPECT_EQ(PinyinRank(U'a'), -1);
  EXPECT_GE(PinyinRank(0x4E00), 0);
  EXPECT_GE(PinyinRank(0x9FA5), 0);
}

TEST(PinyinRankTable, SortsJournalNamesLikeADictionary) {
  // The counts play no part in the expected result. The Latin name goes first, then an, bei,
  // cheng, zhong.
  std::vector<TextCount> names = {{"中华医学杂志", 1}, {"北京医学", 2}, {"Lancet", 3}, {"安徽医药", 4}, {"成都医学", 5}};
  std::sort(names.begin(), names.end(), LessByPinyin);
  std::vector<std::string> sorted;
  for (const auto& name : names) sorted.push_back(name.first);
  EXPECT_EQ(sorted, (std::vector<std::string>{"Lancet", "安徽医药", "北京医学", "成都医学", "中华医学杂志"}));
}

}  // namespace
