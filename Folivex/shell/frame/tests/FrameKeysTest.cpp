// The main frame's key table.
#include "Folivex/shell/frame/FrameKeys.h"

#include <gtest/gtest.h>

namespace {

using FrameKeys::Key;

TEST(FrameKeys, KeysRunTheListsCommandsUnlessABoxTakesThem) {
  struct Case {
    const char* label;
    Key key;
    bool focusTakesText;
    int command;
  };
  const Case cases[] = {
      {"Ctrl+A", {'A', true}, false, 57642},
      {"Ctrl+C", {'C', true}, false, 3042},
      {"Ctrl+X", {'X', true}, false, 3043},
      {"Ctrl+V", {'V', true}, false, 3045},
      {"Ctrl+P", {'P', true}, false, 57607},
      {"Delete", {FrameKeys::kDelete}, false, 3046},
      {"Shift+Delete: the list deletes for good", {FrameKeys::kDelete, false, true}, false, 3046},
      {"Ctrl+Delete", {FrameKeys::kDelete, true}, false, 33276},
      {"a plain letter", {'C'}, false, 0},
      {"Ctrl+Shift+C", {'C', true, true}, false, 0},
      {"Ctrl+Alt+V", {'V', true, false, true}, false, 0},
      {"a key outside the table", {'Z', true}, false, 0},
      {"Ctrl+C in an edit box", {'C', true}, true, 0},
      {"Delete in an edit box", {FrameKeys::kDelete}, true, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameKeys::CommandOf(c.key, c.focusTakesText), c.command) << c.label;
}

}  // namespace
