#include "SRC/StringTokenizer.h"

#include <gtest/gtest.h>

namespace {

using Tokens = std::vector<std::string>;

struct SplitCase {
  const char* label;
  const char* text;
  const char* delimiters;
  bool anyOf;
  bool skipEmpty;
  Tokens expected;
};

class StringTokenizerTest : public testing::TestWithParam<SplitCase> {};

TEST_P(StringTokenizerTest, Splits) {
  const SplitCase& c = GetParam();
  CStringTokenizer tokenizer;
  tokenizer.Split("left,over", ",");
  EXPECT_EQ(tokenizer.Split(c.text, c.delimiters, c.anyOf, c.skipEmpty), c.expected.size());
  EXPECT_EQ(tokenizer.Tokens(), c.expected) << "the tokens of an earlier split are gone";
}

const std::string kHyphens(20, '-');

INSTANTIATE_TEST_SUITE_P(
    Cases, StringTokenizerTest,
    testing::Values(
        SplitCase{"EmptyText", "", ",", true, true, {}},
        SplitCase{"EmptyDelimiter", "a,b", "", true, false, {}},
        SplitCase{"NoDelimiterIsOneToken", "abc", ",", true, true, {"abc"}},
        SplitCase{"EmptyPiecesDropped", ",2,,3,", ",", true, true, {"2", "3"}},
        SplitCase{"EmptyPiecesKept", "a,b,", ",", true, false, {"a", "b", ""}},
        SplitCase{"OnlyDelimitersKept", ",,", ",", true, false, {"", "", ""}},
        SplitCase{"AnyOfSet", "/a/b,c/", "/,", true, true, {"a", "b", "c"}},
        SplitCase{"WholeDelimiter", "x--y-z--", "--", false, false, {"x", "y-z", ""}},
        SplitCase{"WholeDelimiterChinese", "上--------------------下", kHyphens.c_str(), false, true, {"上", "下"}},
        SplitCase{"WholeDelimiterLongerThanText", "ab", "abc", false, true, {"ab"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.label; });

}  // namespace
