// Which detail tab a click may make current.
#include <gtest/gtest.h>

#include "Folivex/recordview/pane/DetailTabRules.h"

namespace {

// Runs DecideTabClick over a table of clicks, with callbacks in place of the window: one tells the
// editor's current record, the other shows the editor.
TEST(DetailTabRules, Clicks) {
  const struct {
    const char* label;
    int previous;
    int clicked;
    std::int32_t before;  // the editor's record before the editor is shown
    std::int32_t after;   // ... and after
    bool accepted;
    bool leaveNotes;
    bool editorShown;
  } cases[] = {
      {"tab 0 without a record", 1, 0, 0, 0, true, false, false},
      {"tab 0 from the notes", 2, 0, 0, 0, true, true, false},
      {"a record: any tab", 0, 3, 7, 7, true, false, false},
      {"no record: refused", 0, 1, 0, 0, false, false, false},
      {"no record from the notes: refused after the notes were asked", 2, 3, 0, 0, false, true, false},
      {"from the preview: the editor is shown and asked again", 1, 2, 0, 9, true, false, true},
      {"from the preview, still none", 1, 2, 0, 0, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    bool shown = false;
    // The record callback switches from `before` to `after` once the editor is shown. In the row 1
    // to 2 with 0 and 9, the first answer is 0, the editor is shown, and the second answer 9 gets
    // the click accepted.
    const TabClickDecision decision = DecideTabClick(
        c.previous, c.clicked, [&] { return shown ? c.after : c.before; }, [&] { shown = true; });
    EXPECT_EQ(decision.accepted, c.accepted);
    EXPECT_EQ(decision.leaveNotes, c.leaveNotes);
    EXPECT_EQ(decision.editorShown, c.editorShown);
    // The reported flag must agree with whether the callback really ran.
    EXPECT_EQ(shown, c.editorShown);
  }
}

}  // namespace
