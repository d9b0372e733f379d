/*
 * Splits text with the character and byte tokenizers and checks the count returned against the
 * tokens stored. A table of cases drives CStringTokenizer through its two switches, and a separate
 * test shows where CStringTokenizerA differs. The last test covers the key and value helpers,
 * which put the pieces into the caller's strings and must agree with each other.
 */
#include "SRC/StringTokenizer.h"

#include <gtest/gtest.h>

namespace {

using Tokens = std::vector<std::string>;

struct SplitCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* label;
  const char* text;
  const char* delimiters;
  // True cuts at each character of the set, false only at the whole string: "x--y" with "--" gives
  // "x", "", "y" or just "x", "y".
  bool anyOf;
  bool skipEmpty;
  Tokens expected;
};

class StringTokenizerTest : public testing::TestWithParam<SplitCase> {};

TEST_P(StringTokenizerTest, Splits) {
  const SplitCase& c = GetParam();
  CStringTokenizer tokenizer;
  // Leaves two tokens behind, which the next split must replace rather than add to.
  tokenizer.Split("left,over", ",");
  EXPECT_EQ(tokenizer.Split(c.text, c.delimiters, c.anyOf, c.skipEmpty), c.expected.size());
  EXPECT_EQ(tokenizer.Tokens(), c.expected) << "the tokens of an earlier split are gone";
}

// Must stand before the cases and outlive them, since one keeps the pointer from c_str().
const std::string kHyphens(20, '-');

// An empty delimiter yields no tokens, whereas one that is not found yields the whole text. A
// stray lead byte, as in "a\xE8,b", counts as one character and does not swallow the comma after
// it.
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
        SplitCase{"WholeDelimiterLongerThanText", "ab", "abc", false, true, {"ab"}},
        SplitCase{"TrailingCommaSkipped", "a,,b,", ",", true, true, {"a", "b"}},
        SplitCase{"TrailingCommaKept", "a,,b,", ",", true, false, {"a", "", "b", ""}},
        SplitCase{"TwoHyphensWhole", "x--y", "--", false, true, {"x", "y"}},
        SplitCase{"TwoHyphensAnyOfSkipped", "x--y", "--", true, true, {"x", "y"}},
        SplitCase{"TwoHyphensAnyOfKept", "x--y", "--", true, false, {"x", "", "y"}},
        SplitCase{"ChineseDelimiterCharacter", "甲，乙,丙", "，,", true, true, {"甲", "乙", "丙"}},
        SplitCase{"BrokenUtf8IsCharacters", "a\xE8,b", ",", true, true, {"a\xE8", "b"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.label; });

// The byte tokenizer cuts at bytes: a Chinese delimiter's bytes each cut.
TEST(StringTokenizerATest, AnyOfCutsAtBytes) {
  CStringTokenizerA bytes;
  // The three delimiter bytes each cut, giving "a", "", "" and "b". The literal is broken before
  // "b" because b is a hex digit and would join the escape.
  EXPECT_EQ(bytes.Split("a\xEF\xBC\x8C" "b", "\xEF\xBC\x8C", true, false), 4u);
  CStringTokenizer text;
  EXPECT_EQ(text.Split("a\xEF\xBC\x8C" "b", "\xEF\xBC\x8C", true, false), 2u);
  // Both keep what they were given.
  EXPECT_EQ(text.m_source, "a\xEF\xBC\x8C" "b");
  EXPECT_FALSE(text.m_skipEmpty);
  for (const char* text2 : {"", "x"}) EXPECT_EQ(bytes.Split(text2, "", true, false), 0u);
}

// With empty pieces skipped, outputs are filled in order from what remains: "=x" puts x in the
// name, and "a=b=c" drops c. The count is the number of outputs filled; the rest keep their old
// text.
TEST(SplitKeyValueTest, CutsIntoTheOutputsInTurn) {
  struct Case {
    const char* text;
    std::size_t count;
    const char* name;
    const char* value;
  };
  for (const Case& c : {Case{"TagName=td", 2, "TagName", "td"}, Case{"TagName=", 1, "TagName", "keep"},
                        Case{"a=b=c", 2, "a", "b"}, Case{"=x", 1, "x", "keep"}, Case{"", 0, "keep", "keep"},
                        Case{"==", 0, "keep", "keep"}}) {
    std::string name = "keep", value = "keep";
    EXPECT_EQ(SplitKeyValue(c.text, U'=', true, {&name, &value}), c.count) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    std::string nameA = "keep", valueA = "keep";
    EXPECT_EQ(SplitKeyValueA(c.text, '=', true, {&nameA, &valueA}), c.count) << c.text;
    EXPECT_EQ(nameA + "|" + valueA, name + "|" + value) << c.text;
  }
  std::string left, right;
  EXPECT_EQ(SplitKeyValue("作者：张三", U'：', true, {&left, &right}), 2u);
  EXPECT_EQ(right, "张三");
  // With empty pieces kept, the empty second piece counts and overwrites the 张三 left in right.
  EXPECT_EQ(SplitKeyValue("a==b", U'=', false, {&left, &right}), 2u);
  EXPECT_EQ(left + "|" + right, "a|");
}

}  // namespace
