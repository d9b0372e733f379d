// The text work of the batch edit and the batch replace as tables: letter
// case, prefixes and suffixes, typed numbers, field placeholders, the
// replacements by their options and the checks of OK.

#include "Folivex/tools/batch/BatchEditRules.h"
#include "Folivex/tools/batch/BatchReplaceRules.h"
#include "Folivex/tools/batch/CaseRule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One row of a text table. The label is streamed into each check, so a failing row names itself
// while the loop goes on with the next.
struct TextCase {
  const char* label;
  std::string input;
  std::string expected;
};

// A word starts at the front of the text or after a blank, tab, line break or comma, and just its
// first character is raised. "hIV" becomes "HIV" because the h is raised and the rest is kept, not
// because the word is folded. "(lung)" stays as it is, since its first character is the bracket.
TEST(BatchText, CapitalizeWords) {
  // The last row splits its literals after \xff because a hex escape takes in every hex digit that
  // follows, and the b would otherwise become part of it.
  const std::vector<TextCase> cases = {
      {"Blanks", "lung cancer screening", "Lung Cancer Screening"},
      {"EverySeparatorKept", "a,b\tc\nd  e,,f", "A,B\tC\nD  E,,F"},
      {"RestOfWordUntouched", "mcDonald hIV", "McDonald HIV"},
      {"OtherPunctuationIsPartOfTheWord", "(lung) x.y-z", "(lung) X.y-z"},
      {"NonAsciiLetters", "émile über", "Émile Über"},
      {"ChineseUnchanged", "肺癌 screening，治疗", "肺癌 Screening，治疗"},
      {"Empty", "", ""},
      {"InvalidBytesKept", "a\xff" "b c\xe4", "A\xff" "b C\xe4"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(CapitalizeWords(c.input), c.expected) << c.label;
}

// A sentence ends at a full stop, and its first ASCII letter is raised wherever it stands. In "
// 1. 2 apples.  3 pears" the first sentence has no letter, the second skips the digit and gives
// "Apples", the third gives "Pears". The text gets no closing stop that it did not have.
TEST(BatchText, CapitalizeSentencesAndTheOtherRules) {
  const std::vector<TextCase> sentences = {
      {"TwoSentencesNoStopAdded", "first one. second one", "First one. Second one"},
      {"FirstAsciiLetterOfEach", "  1. 2 apples.  3 pears", "  1. 2 Apples.  3 Pears"},
      {"RestKept", "hIV. ok.", "HIV. Ok."},
      {"StopsOnly", "...", "..."},
      {"ChineseFirst", "肺癌 risk. 另 factor", "肺癌 Risk. 另 Factor"},
  };
  for (const TextCase& c : sentences) EXPECT_EQ(CapitalizeSentences(c.input), c.expected) << c.label;
  // Just one letter changes in the whole text: the digit and the non-ASCII é are passed over, the
  // a is raised and the b is left.
  EXPECT_EQ(CapitalizeFirstLetter("3 é a b"), "3 é A b");
  // Unlike the first-letter rule above, the upper and lower rules do fold letters outside ASCII,
  // so É and Ü must change along with the rest. Characters without case pass through.
  EXPECT_EQ(ApplyCaseRule("Émile über 肺癌 hIV", kCaseUpper), "ÉMILE ÜBER 肺癌 HIV");
  EXPECT_EQ(ApplyCaseRule("Émile ÜBER 肺癌 HIV", kCaseLower), "émile über 肺癌 hiv");
}

// Each row tries the same affix at both ends of the text, so one row pins down both functions.
TEST(BatchText, PrefixAndSuffix) {
  struct Case {
    const char* label;
    std::string text, affix;
    // No value means that the text does not have the affix; an empty string means that the affix
    // was the whole text. The two must stay apart, as the "Missing" and "WholeText" rows show.
    std::optional<std::string> prefixCut, suffixCut;
  };
  // One call takes off one copy: "[综述][综述]肺癌" loses its first "[综述]" and keeps the second. Case
  // counts, so "lu" is not a prefix of "Lung". An empty affix is found in any text and gives the
  // text back unchanged, not a missing value.
  const std::vector<Case> cases = {
      {"RemovedOnce", "[综述][综述]肺癌", "[综述]", "[综述]肺癌", std::nullopt},
      {"SuffixOnce", "肺癌。。", "。", std::nullopt, "肺癌。"},
      {"Missing", "Lung", "lu", std::nullopt, std::nullopt},
      {"WholeText", "abc", "abc", "", ""},
      {"EmptyAffix", "abc", "", "abc", "abc"},
      {"LongerThanText", "ab", "abc", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemovePrefix(c.text, c.affix), c.prefixCut) << c.label;
    EXPECT_EQ(RemoveSuffix(c.text, c.affix), c.suffixCut) << c.label;
  }
}

// Blanks and tabs around the number are dropped, and what remains must be ASCII digits alone;
// signs, points, inner blanks and full-width digits are refused.
TEST(BatchText, ParseBatchNumber) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // The limit is the value and not the length: 2147483647 is the last number taken and 2147483648
  // is refused, yet a long run of leading zeros before a 1 still gives 1.
  const std::vector<Case> cases = {
      {"2021", 2021},        {" 2021\t", 2021}, {"0", 0},           {"007", 7},
      {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"99999999999", std::nullopt},
      {"00000000000000000001", 1}, {"12a", std::nullopt}, {"", std::nullopt},
      {"   ", std::nullopt}, {"-5", std::nullopt}, {"+5", std::nullopt}, {"1 2", std::nullopt},
      {"１２", std::nullopt}, {"1.5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBatchNumber(c.text), c.value) << "\"" << c.text << "\"";
}

// Content is cut into parts that are either literal text or a field. Brackets hold the caption the
// user sees, while the part carries the field's name: "[标题]" gives "Title".
TEST(BatchText, FieldPlaceholders) {
  const std::vector<BatchField> fields = {{"Title", "标题"}, {"Author", "作者"}, {"PubYear", "年份"}};
  struct Case {
    const char* label;
    std::string content;
    std::vector<FieldPlaceholders::Part> parts;
    std::string error;
  };
  using P = FieldPlaceholders::Part;
  // A closing bracket with no opening one is plain text, but an opening one without its end is an
  // error. Captions must match exactly, so a blank inside the brackets makes "[ 标题]" unknown.
  const std::vector<Case> cases = {
      {"NoBracket", "综述", {P{"综述", ""}}, ""},
      {"OnePlaceholder", "[标题]", {P{"", "Title"}}, ""},
      {"Several", "[作者] ([年份]): [标题].", {P{"", "Author"}, P{" (", ""}, P{"", "PubYear"}, P{"): ", ""},
                                                P{"", "Title"}, P{".", ""}}, ""},
      {"Empty", "", {}, ""},
      {"OpenOnly", "abc[标题", {}, "“[”与“]”不匹配，请修改"},
      {"CloseOnlyIsText", "a]b", {P{"a]b", ""}}, ""},
      {"UnknownCaption", "[标题][题目]", {}, "“题目”不是字段名称，请修改"},
      {"ExactCaption", "[ 标题]", {}, "“ 标题”不是字段名称，请修改"},
      {"EmptyCaption", "x[]", {}, "“”不是字段名称，请修改"},
  };
  for (const Case& c : cases) {
    const FieldPlaceholders parsed = ParseFieldPlaceholders(c.content, fields);
    EXPECT_EQ(parsed.error, c.error) << c.label;
    // Rows that expect an error leave their parts empty as a filler. What the parser leaves in its
    // parts after an error is not checked.
    if (!c.error.empty()) continue;
    // This has to be an assert: the loop below indexes the parsed parts by the expected count and
    // would read past the end if fewer came back.
    ASSERT_EQ(parsed.parts.size(), c.parts.size()) << c.label;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(parsed.parts[i].text, c.parts[i].text) << c.label << " " << i;
      EXPECT_EQ(parsed.parts[i].field, c.parts[i].field) << c.label << " " << i;
    }
  }
}

TEST(BatchText, ReplaceMatrix) {
  struct Case {
    const char* label;
    std::string text, find, replace;
    ReplaceOptions options;
    std::string expected;
  };
  // Options not named here keep their defaults, and the rows rely on those being off: kNoCase
  // names nothing and is expected to find "CANCER" for "cancer".
  constexpr ReplaceOptions kCase{.matchCase = true};
  constexpr ReplaceOptions kNoCase{};
  constexpr ReplaceOptions kBlanks{.matchCase = true, .ignoreBlanks = true};
  constexpr ReplaceOptions kBlanksNoCase{.ignoreBlanks = true};
  constexpr ReplaceOptions kWord{.matchCase = true, .wholeWord = true};
  constexpr ReplaceOptions kWordNoCase{.wholeWord = true};
  // The search goes on behind each match, so "aaaa" with "aa" gives two replacements and not
  // three. When blanks are ignored, those inside a match vanish with it, while those before and
  // after it stay: "a c a n c e r b" becomes "a X b". A match begun but not finished at the end of
  // the text changes nothing. A whole word is bounded by blanks or the ends of the text alone, so
  // in "cat,cat cat" only the last one is replaced.
  const std::vector<Case> cases = {
      {"CaseExact", "Cancer cancer CANCER", "cancer", "tumour", kCase, "Cancer tumour CANCER"},
      {"NoCaseAllAndSurroundingsKept", "Lung CANCER, cancer; Cancer", "cancer", "tumour", kNoCase,
       "Lung tumour, tumour; tumour"},
      {"NoCaseNonAscii", "ÉTUDE étude", "étude", "study", kNoCase, "study study"},
      {"NoOverlap", "aaaa", "aa", "b", kCase, "bb"},
      {"EmptyReplaceRemoves", "a-b-c", "-", "", kCase, "abc"},
      {"StartAndEnd", "xyzAxyz", "xyz", "_", kCase, "_A_"},
      {"EmptyText", "", "a", "b", kBlanks, ""},
      {"NotFound", "abc", "d", "e", kNoCase, "abc"},
      {"BlanksInsideGoWithTheMatch", "a c a n c e r b", "cancer", "X", kBlanks, "a X b"},
      {"BlanksNotAtTheStart", "x  ab", "ab", "Y", kBlanks, "x  Y"},
      {"BlanksAfterTheRunStay", "ab  c", "ab", "Y", kBlanks, "Y  c"},
      {"BlanksFieldEndsWithFirstLetters", "ab x a b", "abc", "Y", kBlanks, "ab x a b"},
      {"BlanksEarlierOccurrenceStillReplaced", "abc x a b", "abc", "Y", kBlanks, "Y x a b"},
      {"BlanksCaseMatters", "A b C", "abc", "Y", kBlanks, "A b C"},
      {"BlanksNoCase", "A b C d", "abc", "Y", kBlanksNoCase, "Y d"},
      {"BlanksChinese", "肺 癌 与 肺癌", "肺癌", "肿瘤", kBlanks, "肿瘤 与 肿瘤"},
      {"WholeWordStartAndEndNoBlankAdded", "cat concat cat", "cat", "dog", kWord, "dog concat dog"},
      {"WholeWordInsideLongerWordLeft", "cats scat", "cat", "dog", kWord, "cats scat"},
      {"WholeWordOnlyBlanksBound", "cat,cat cat", "cat", "dog", kWord, "cat,cat dog"},
      {"WholeWordNoCase", "Cat CAT cAts", "cat", "dog", kWordNoCase, "dog dog cAts"},
      {"WholeWordWholeText", "cat", "cat", "", kWord, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceText(c.text, c.find, c.replace, c.options), c.expected) << c.label;
  // The direct functions are called with nearly equal inputs so that the case handling shows: the
  // capital A is replaced in the variants without case and kept in the others. In "A a b" the
  // match for "ab" therefore starts at the second letter.
  EXPECT_EQ(ReplaceNoCase("A a", "a", "b"), "b b");
  EXPECT_EQ(ReplaceMatchCase("A a", "a", "b"), "A b");
  EXPECT_EQ(ReplaceIgnoringBlanks("A a b", "ab", "c"), "A c");
  EXPECT_EQ(ReplaceIgnoringBlanksNoCase("A b", "ab", "c"), "c");
}

// Which options can be used depends on the field, the text to find and what is already checked.
TEST(BatchText, ReplaceOptionStates) {
  struct Case {
    const char* label;
    std::string field, find;
    ReplaceOptions checked;
    bool wholeWord, matchCase, ignoreBlanks;
  };
  // A number field allows none of the options. A blank in the text to find rules out both whole
  // words and ignored blanks. Those two also exclude each other: the one that is checked stays
  // available and the other goes off.
  const std::vector<Case> cases = {
      {"TextField", "Title", "lung", {}, true, true, true},
      {"NumberFieldAllOff", "PubYear", "2020", {}, false, false, false},
      {"BlankInFind", "Title", "lung cancer", {}, false, true, false},
      {"WholeWordExcludesIgnoreBlanks", "Title", "lung", {.wholeWord = true}, true, true, false},
      {"IgnoreBlanksExcludesWholeWord", "Title", "lung", {.ignoreBlanks = true}, false, true, true},
  };
  for (const Case& c : cases) {
    const ReplaceOptionStates states = OptionStatesFor(c.field, c.find, c.checked);
    EXPECT_EQ(states.wholeWord, c.wholeWord) << c.label;
    EXPECT_EQ(states.matchCase, c.matchCase) << c.label;
    EXPECT_EQ(states.ignoreBlanks, c.ignoreBlanks) << c.label;
  }
}

// No refusal means that the input is accepted. Otherwise the message, the control to focus and
// whether its text gets selected are all checked.
TEST(BatchText, InputChecks) {
  const std::vector<BatchField> fields = {{"Title", "标题"}, {"PubYear", "年份"}};
  using R = BatchInputRefusal;
  struct EditCase {
    const char* label;
    BatchEditRequest request;
    std::optional<std::string> message;
    R::Focus focus;
    bool selectAll;
  };
  // Sets three members and leaves the rest of the request at its defaults, so the rows show just
  // what matters to the check.
  const auto edit = [](std::string field, int mode, std::string content) {
    BatchEditRequest r;
    r.field = std::move(field);
    r.mode = mode;
    r.content = std::move(content);
    return r;
  };
  // For number fields the content is selected when there is something wrong to overwrite ("12a"),
  // but not when it is blank or empty. Mode 0 reads brackets as placeholders and refuses an
  // unmatched one; mode 1 takes the same kind of text literally. Accepted rows carry a focus and a
  // flag as mere fillers.
  std::vector<EditCase> editCases = {
      {"NoField", edit("", 0, "x"), "请选择字段", R::kFocusField, false},
      {"NumberLetters", edit("PubYear", 0, "12a"), "请输入数字", R::kFocusContent, true},
      {"NumberTooLarge", edit("PubYear", 0, "99999999999"), "请输入数字", R::kFocusContent, true},
      {"NumberBlanks", edit("PubYear", 0, "   "), "请输入数字", R::kFocusContent, false},
      {"NumberEmpty", edit("PubYear", 0, ""), "请输入数字", R::kFocusContent, false},
      {"NumberTrimmed", edit("PubYear", 0, " 2021 "), std::nullopt, R::kFocusField, false},
      {"Unmatched", edit("Title", 0, "[标题"), "“[”与“]”不匹配，请修改", R::kFocusContent, false},
      {"UnknownCaption", edit("Title", 0, "[题名]"), "“题名”不是字段名称，请修改", R::kFocusContent, false},
      {"BracketsAreTextForPrefixes", edit("Title", 1, "[综述"), std::nullopt, R::kFocusField, false},
      {"EmptyTextContent", edit("Title", 0, ""), std::nullopt, R::kFocusField, false},
  };
  for (EditCase& c : editCases) {
    const std::optional<R> refusal = CheckBatchEditInput(c.request, fields);
    // Must end the test on a mismatch, because the lines below dereference both the refusal and
    // the expected message.
    ASSERT_EQ(refusal.has_value(), c.message.has_value()) << c.label;
    if (!refusal) continue;
    EXPECT_EQ(refusal->message, *c.message) << c.label;
    EXPECT_EQ(refusal->focus, c.focus) << c.label;
    EXPECT_EQ(refusal->selectAll, c.selectAll) << c.label;
  }

  struct ReplaceCase {
    const char* label;
    BatchReplaceRequest request;
    std::optional<std::string> message;
    R::Focus focus;
    bool selectAll;
  };
  // Text fields compare find and replacement exactly, so "Lung" and "lung" differ. Number fields
  // compare values: "2019" and " 02019" are both 2019 and are refused as equal. An empty
  // replacement is fine for text, where it removes the match, but is no number.
  const std::vector<ReplaceCase> replaceCases = {
      {"NoField", {"", "a", "b", {}}, "请选择字段", R::kFocusField, false},
      {"EmptyFind", {"Title", "", "b", {}}, "请输入查找的内容", R::kFocusFind, false},
      {"SameText", {"Title", "Lung", "Lung", {}}, "查找的字符串与用来替换的字符串相同，请重新输入", R::kFocusReplace, true},
      {"OtherCaseIsNotSame", {"Title", "Lung", "lung", {}}, std::nullopt, R::kFocusField, false},
      {"EmptyReplaceAllowed", {"Title", "Lung", "", {}}, std::nullopt, R::kFocusField, false},
      {"BlankFindAllowed", {"Title", "  ", "x", {}}, std::nullopt, R::kFocusField, false},
      {"NumberFindBlank", {"PubYear", " ", "2020", {}}, "请输入数字", R::kFocusFind, false},
      {"NumberFindLetters", {"PubYear", "20a", "2020", {}}, "请输入数字", R::kFocusFind, true},
      {"NumberReplaceHuge", {"PubYear", "2019", "99999999999", {}}, "请输入数字", R::kFocusReplace, true},
      {"NumberReplaceEmpty", {"PubYear", "2019", "", {}}, "请输入数字", R::kFocusReplace, false},
      {"NumberSameValue", {"PubYear", "2019", " 02019", {}}, "查找的值与用来替换的值相同，请重新输入", R::kFocusReplace, true},
      {"NumberFine", {"TotalPage", "12", "13", {}}, std::nullopt, R::kFocusField, false},
  };
  for (const ReplaceCase& c : replaceCases) {
    // No field list is passed here, so the request alone must tell whether its field holds
    // numbers.
    const std::optional<R> refusal = CheckBatchReplaceInput(c.request);
    ASSERT_EQ(refusal.has_value(), c.message.has_value()) << c.label;
    if (!refusal) continue;
    EXPECT_EQ(refusal->message, *c.message) << c.label;
    EXPECT_EQ(refusal->focus, c.focus) << c.label;
    EXPECT_EQ(refusal->selectAll, c.selectAll) << c.label;
  }
}

}  // namespace

namespace {

TEST(BatchText, CommandStates) {
  struct Case {
    const char* label;
    // Filled by position in the rows, so swapping two members of the same type in the struct would
    // still compile and change what the rows test.
    BatchCommandState state;
    bool edit, replace;
  };
  // Both commands need a selection and one of the two flags. "Folder" and "VirtualNode" each set a
  // different flag and are enabled; with neither flag a selection does not help, and with a
  // selection of 0 the flag does not help.
  const std::vector<Case> cases = {
      {"Folder", {120, 2, false, true}, true, true},
      {"NoSelection", {120, 0, false, true}, false, false},
      {"RecycleBin", {99, 3, false, false}, false, false},
      {"FolderInTheRecycleBin", {130, 1, false, false}, false, false},
      {"VirtualNode", {52, 1, true, false}, true, true},
      {"SearchResultsHaveNoFolder", {0, 1, false, false}, false, false},
      {"GoneFolder", {140, 1, false, false}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBatchEditEnabled(c.state), c.edit) << c.label;
    EXPECT_EQ(IsBatchReplaceEnabled(c.state), c.replace) << c.label;
  }
}

}  // namespace
