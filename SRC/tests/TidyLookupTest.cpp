/*
 * Checks FindInnerTextById, which joins the text found below the first element with the given id.
 * An existing but empty element gives an empty string, while a missing id or input without markup
 * gives no value at all.
 */
#include "SRC/TidyLookup.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(TidyLookup, InnerTextById) {
  struct Case {
    const char* label;
    std::string html;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases = {
      {"nested text in order", "<html><body><div id=\"x\"><span>心力</span>衰竭<b>。</b></div></body></html>",
       "心力衰竭。"},
      {"the first of two", "<p id=\"x\">one</p><p id=\"x\">two</p>", "one"},
      {"entities decoded", "<div id=\"x\">a&amp;b&nbsp;c&lt;</div>", "a&b\xC2\xA0" "c<"},
      {"an unknown tag keeps the tree", "<div id=\"x\"><foo>in foo</foo></div>", "in foo"},
      {"script text is not turned into markup", "<div id=\"x\">&lt;script&gt;</div>", "<script>"},
      {"an empty element", "<div id=\"x\"></div>", ""},
      {"no such id", "<div id=\"y\">text</div>", std::nullopt},
      {"not HTML at all", "\x01\x02 plain", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FindInnerTextById(c.html, "x"), c.text);
  }
}

TEST(TidyLookup, DeepNestingDoesNotExhaustTheStack) {
  std::string html;
  // The divs are never closed, so the span comes after 5000 open elements, a depth at which one
  // recursive call per level could exhaust the stack.
  for (int i = 0; i < 5000; ++i) html += "<div>";
  html += "<span id=\"x\">deep</span>";
  EXPECT_EQ(FindInnerTextById(html, "x"), "deep");
}

}  // namespace
