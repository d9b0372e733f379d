// The round of "may I leave": the editor, the note pane and the note dialog
// asked in turn. A window that keeps the user ends a round that may be
// cancelled; a close that cannot be cancelled asks every window, so a save
// of the record that failed does not drop the note unasked.
#include "Folivex/core/LeaveRecord.h"

#include "Folivex/core/WindowNumbers.h"
#include "Folivex/core/tests/FakeWindow.h"

#include <gtest/gtest.h>

namespace {

using FvTest::FakeWindow;

class LeaveRecordTest : public FvTest::MessageWindowTest {};

TEST_F(LeaveRecordTest, AForcedCloseAsksEveryWindowAfterAFailedSave)
{
    const struct {
        const char* label;
        WPARAM question;
        LRESULT editorAnswer;
        bool notesAsked;
        bool mayLeave;
    } cases[] = {
        {"the editor stored its record", kLeaveClosing, 1, true, true},
        {"the editor keeps the user", kLeaveClosing, 0, false, false},
        {"a forced close, the editor's save failed", kLeaveClosingForced, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeWindow editor(WindowNumbers::EditHtmView);
        FakeWindow notePane(WindowNumbers::NoteWnd);
        FakeWindow noteDialog(WindowNumbers::NoteDlg);
        editor.answers[WM_CAN_LEAVE_RECORD] = [&](WPARAM, LPARAM) { return c.editorAnswer; };
        for (FakeWindow* note : {&notePane, &noteDialog})
            note->answers[WM_CAN_LEAVE_RECORD] = [](WPARAM, LPARAM) { return LRESULT{1}; };
        EXPECT_EQ(MayLeaveShownRecord(c.question), c.mayLeave);
        ASSERT_EQ(editor.received.size(), 1u);
        EXPECT_EQ(editor.received[0].wParam, c.question);
        for (const FakeWindow* note : {&notePane, &noteDialog}) {
            EXPECT_EQ(note->received.size(), c.notesAsked ? 1u : 0u);
            if (!note->received.empty()) {
                EXPECT_EQ(note->received[0].wParam, c.question);
            }
        }
    }
}

}  // namespace
