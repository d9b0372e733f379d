/*
 * Checks which keys a year field takes: a digit while it holds fewer than four, commas not
 * counted, so "2,01" takes a 9 and "2,019" does not. Backspace (8) passes even when the field is
 * full or empty.
 */
#include "Folivex/tools/search/YearEditRule.h"

#include <gtest/gtest.h>

namespace {

TEST(YearEditRuleTest, Keys) {
  struct Case {
    const char* text;
    int key;
    bool accepted;
  };
  const Case cases[] = {
      {"", '2', true},     {"201", '9', true},    {"2019", '9', false}, {"2,019", '9', false},
      {"2,01", '9', true}, {"2019", 8, true},     {"", 'a', false},     {"", ',', false},
      {"", '-', false},    {"20", 0x4E00, false}, {"", 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " + " + std::to_string(c.key));
    EXPECT_EQ(YearEditAcceptsChar(c.text, c.key), c.accepted);
  }
}

}  // namespace
