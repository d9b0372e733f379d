/*
 * Pins down how the translation commands read the page's JSON, translate phrases inside runs and
 * write the answer back. The first test feeds the parsers one good answer and a row of malformed
 * ones, the second runs TranslateRuns with a two-word dictionary and a fake replacement, and the
 * third checks the list helpers and the HTML escaping. The tests share no state and open no page.
 */
#include "Folivex/recordview/commands/TranslationRuns.h"
#include "SRC/Utility.h"

#include <map>

#include <gtest/gtest.h>

namespace {

TEST(TranslationRuns, PageAnswersAreReadOrRefused) {
  const std::optional<TextRuns> runs =
      ParseTextRuns(R"({"selection":true,"elements":[{"index":2,"runs":["Heart failure","\u00e9", 7]}]})");
  ASSERT_TRUE(runs);
  EXPECT_TRUE(runs->selection);
  ASSERT_EQ(runs->elements.size(), 1u);
  EXPECT_EQ(runs->elements[0].index, 2);
  // The number 7 becomes an empty run instead of vanishing, so the positions of the runs stay as
  // sent. The JSON escape for é arrives as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(runs->elements[0].runs, (std::vector<std::string>{"Heart failure", "\xC3\xA9", ""}));

  const std::string deep = std::string(100, '[') + std::string(100, ']');
  EXPECT_FALSE(ParseTextRuns(deep));
  EXPECT_FALSE(ParseTextList(deep));
  EXPECT_TRUE(ParseIndexList(deep).empty());
  for (const char* bad : {"", "[]", "{\"elements\":3}", "{\"elements\":[{\"index\":\"1\",\"runs\":[]}]}",
                          "{\"elements\":[{\"index\":1}]}", "{\"elements\":[7]}", "{\"elements\":[", "null"})
    EXPECT_FALSE(ParseTextRuns(bad)) << bad;
  // Bytes that are no UTF-8 read as an empty run.
  const std::optional<TextRuns> broken = ParseTextRuns("{\"elements\":[{\"index\":0,\"runs\":[\"a\xFF\"]}]}");
  // Either outcome passes: refusing the whole answer, or keeping the element with its run emptied.
  if (broken) {
    EXPECT_EQ(broken->elements[0].runs[0], "");
  }
}

TEST(TranslationRuns, OnlyTheReplacedPhrasesStayHtml) {
  const std::map<std::string, std::string> dictionary = {{"heart failure", "心力衰竭"}, {"blood", "血液"}};
  const PhraseLookup lookup = [&](std::string_view phrase) -> std::optional<std::string> {
    std::string key(phrase);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  const PhraseReplacement replace = [](std::string_view phrase, std::string_view meaning) {
    return std::optional<std::string>("<b title=\"" + std::string(phrase) + "\">" + std::string(meaning) + "</b>");
  };
  TextRuns runs;
  // The marker literal is split because \x010 would be read as one hex escape. That run holds
  // "blood" yet is missing from the expected answer, so a run with such control bytes stays
  // untranslated.
  runs.elements = {{0, {"Heart failure & <img src=x onerror=alert(1)> blood", "kidney", "\x01" "0\x02 blood"}},
                   {3, {"no match"}},
                   {5, {"x", "Blood"}}};
  std::vector<int> changed;
  EXPECT_EQ(TranslateRuns(runs, lookup, replace, &changed),
            "[{\"index\":0,\"runs\":[{\"html\":\"<b title=\\\"Heart failure\\\">心力衰竭</b> &amp; "
            "&lt;img src=x onerror=alert(1)&gt; <b title=\\\"blood\\\">血液</b>\",\"run\":0}]},"
            "{\"index\":5,\"runs\":[{\"html\":\"<b title=\\\"Blood\\\">血液</b>\",\"run\":1}]}]");
  EXPECT_EQ(changed, (std::vector<int>{0, 5}));

  TextRuns nothing;
  nothing.elements = {{0, {"kidney stone", ""}}};
  EXPECT_EQ(TranslateRuns(nothing, lookup, replace), "");
}

TEST(TranslationRuns, ListsTravelAsJson) {
  const std::vector<std::string> texts = {"Heart \"failure\"", "", "血液\n"};
  EXPECT_EQ(ParseTextList(WriteTextList(texts)), texts);
  EXPECT_FALSE(ParseTextList("{\"a\":1}"));
  // Entries that are not integers drop out one by one: "3" and 1.5 go, while 0, 2 and 4 stay in
  // order.
  EXPECT_EQ(ParseIndexList("[0, 2, \"3\", 1.5, 4]"), (std::vector<int>{0, 2, 4}));
  EXPECT_TRUE(ParseIndexList("not json").empty());
  EXPECT_EQ(EscapeHtmlText("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
}

}  // namespace
