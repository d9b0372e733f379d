/*
 * Runs TranslateText over short texts with two callbacks: one looks phrases up in a small
 * generated dictionary, the other supplies the replacement. The replacement puts phrase and
 * meaning in brackets, so the result shows which words were joined, what was passed on and which
 * characters were merely copied.
 */
#include "Folivex/recordview/translation/TranslateText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Folivex/recordview/translation/MedicalDictionary.h"
#include "Folivex/recordview/translation/tests/DictionaryFixture.h"

namespace {

using Folivex::Test::TempProgramFolder;

TEST(TranslateText, PhraseTable) {
  TempProgramFolder folder;
  Folivex::Test::MakeDictionary(folder,
                                "heart\t心脏\nheart failure\t心力衰竭\nblood\t血液\nacute\t急性的\n"
                                "one two three four\t四词\none two three four five\t五词\n",
                                2);
  MedicalDictionary dictionary;
  std::string header;
  ASSERT_EQ(dictionary.OpenDictionary(folder.Path() / "made.dic", header), 1);
  // The replace callback holds this by reference, so each case must fill it before the call.
  std::vector<std::string> refused;  // phrases the page declines
  const PhraseLookup lookup = [&](std::string_view phrase) { return LookupMeaning(dictionary, phrase); };
  // An empty answer declines the phrase, and TranslateText then goes on with a shorter one: "heart
  // failure" refused leaves "heart" to be replaced.
  const PhraseReplacement replace = [&](std::string_view phrase, std::string_view meaning) -> std::optional<std::string> {
    for (const std::string& r : refused)
      if (r == phrase) return std::nullopt;
    return "[" + std::string(phrase) + "=" + std::string(meaning) + "]";
  };
  struct Case {
    const char* label;
    const char* text;
    std::vector<std::string> refused;
    const char* expected;  // nullptr: unchanged
  };
  // The dictionary does hold the five-word phrase, so finding only "one two three four" shows the
  // limit of four words and not a missing entry.
  const std::vector<Case> cases = {
      {"the longer candidate wins", "Acute Heart failure.", {}, "[Acute=急性的] [Heart failure=心力衰竭]."},
      {"a line break joins with one blank", "heart\r\n failure", {}, "[heart failure=心力衰竭]"},
      {"a no-break space separates words", "heart\xC2\xA0" "failure", {}, "[heart failure=心力衰竭]"},
      {"a word at or above U+007F stops a phrase", "heart \xC3\xA9 failure blood", {},
       "[heart=心脏] \xC3\xA9 failure [blood=血液]"},
      {"such a word is not looked up", "bl\xC3\xB6od", {}, nullptr},
      {"a comma splits", "heart, failure", {}, "[heart=心脏], failure"},
      {"every separator is copied", "(blood)[heart]/x;y:z?*", {}, "([blood=血液])[[heart=心脏]]/x;y:z?*"},
      {"at most four words", "one two three four five", {}, "[one two three four=四词] five"},
      {"a refused phrase falls back to a shorter one", "heart failure", {"heart failure"}, "[heart=心脏] failure"},
      {"blanks around are kept", "  \theart  ", {}, "  \t[heart=心脏]  "},
      {"nothing found", "kidney stone", {}, nullptr},
      {"empty", "", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    refused = c.refused;
    std::string text = c.text;
    // The result tells whether anything was replaced; if not, the text must stay the same byte for
    // byte.
    EXPECT_EQ(TranslateText(text, lookup, replace), c.expected != nullptr);
    EXPECT_EQ(text, c.expected ? c.expected : c.text);
  }
}

}  // namespace
