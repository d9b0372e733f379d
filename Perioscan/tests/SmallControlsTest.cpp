// The plug-in's small controls: the year box's typing, reading and writing,
// and the detail box that hands a wheel turn it cannot use to its parent.

#include "Perioscan/EditMultiline.h"
#include "Perioscan/TermList.h"
#include "Perioscan/YearComBoBox.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

namespace Perioscan::Test {

namespace {

// Types one character as the user does: the box's filter sees it first, and
// what it lets pass goes into the edit in place of the selection.
void Type(CYearComBoBox& box, int key)
{
    // An event made by hand runs the handlers but does not reach the native edit, so the rest of
    // this function makes the change the edit would have made.
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = key;
    event.m_uniChar = static_cast<wxChar>(key);
    event.SetEventObject(&box);
    // Handled and not skipped means that the filter swallowed the key, and the text stays as it
    // is.
    if (box.GetEventHandler()->ProcessEvent(event) && !event.GetSkipped())
        return;
    long from = 0;
    long to = 0;
    box.GetSelection(&from, &to);
    wxString text = box.GetValue();
    // With nothing selected, backspace drops the last character wherever the caret is, so callers
    // put the caret at the end first.
    if (key == WXK_BACK) {
        if (to > from)
            text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
        else if (!text.empty())
            text.RemoveLast();
    } else {
        // Without a selection `from` equals `to` and this is a plain insertion: "201" with the
        // caret at 3 becomes "2015".
        text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), wxString(static_cast<wxChar>(key)));
    }
    box.ChangeValue(text);
}

// The tests create their controls with a bare `new` on `panel`. The panel owns them and the frame
// owns the panel, so destroying the frame releases them all and no test deletes a control.
class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(400, 300));
        panel = new wxPanel(frame);
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

} // namespace

TEST_F(SmallControlsTest, TheYearBoxTakesAtMostFourDigits)
{
    // The limit applies to the text as it would become: a fifth digit after "2010" is refused, but
    // the same key over a full selection leaves "5". 0xFF11 is the full-width 1, a digit in
    // Unicode but not in ASCII, and is refused like a letter.
    const struct {
        const char* label;
        const char* before;
        bool selectAll;
        int key;
        const char* after;
    } cases[] = {
        {"digit", "201", false, '5', "2015"},
        {"fifth digit", "2010", false, '5', "2010"},
        {"replaces the selection", "2010", true, '5', "5"},
        {"backspace", "2010", false, WXK_BACK, "201"},
        {"letter", "20", false, 'a', "20"},
        {"minus", "20", false, '-', "20"},
        {"wide digit", "20", false, 0xFF11, "20"},
    };
    auto* box = new CYearComBoBox(panel);
    for (const auto& row : cases) {
        box->ChangeValue(row.before);
        if (row.selectAll)
            box->SelectAll();
        else
            box->SetInsertionPointEnd();
        Type(*box, row.key);
        EXPECT_EQ(box->GetValue().utf8_string(), row.after) << row.label;
    }
}

TEST_F(SmallControlsTest, TheYearBoxReadsItsItemOrItsText)
{
    auto* box = new CYearComBoBox(panel);
    box->FillRange(2000, 2003);
    auto* down = new CYearComBoBox(panel);
    // -1 stands for the current year, and a start later than the end fills the list downwards: in
    // 2024 the items would be 2024, 2023 and 2022.
    down->FillRange(-1, CurrentYear() - 2);
    EXPECT_EQ(down->GetCount(), 3u);
    EXPECT_EQ(down->GetString(0), wxString::Format("%d", CurrentYear()));
    EXPECT_EQ(box->GetString(3), "2003");

    box->SetYear(2002);
    EXPECT_EQ(box->GetSelection(), 2);
    EXPECT_EQ(box->GetYear(), 2002);
    // Empty text reads as 0 and text that is not wholly a number as -1. The leading blank in "
    // 800" must be accepted because SetYear itself pads short years that way.
    const struct {
        const char* text;
        int year;
    } typed[] = {{"", 0}, {"1995", 1995}, {"2010a", -1}, {"abc", -1}, {" 800", 800}};
    for (const auto& row : typed) {
        // Clears the chosen item first, so that GetYear has to read the typed text and not the
        // item from the row before.
        box->SetSelection(wxNOT_FOUND);
        box->ChangeValue(row.text);
        EXPECT_EQ(box->GetYear(), row.year) << row.text;
    }
    box->SetSelection(wxNOT_FOUND);
    // A year outside the list, here 2000 to 2003, is shown as text instead of being selected.
    box->SetYear(1800);
    EXPECT_EQ(box->GetValue(), "1800");
    box->SetYear(-1);
    EXPECT_EQ(box->GetValue(), wxString::Format("%4d", CurrentYear()));
    box->SetYear(900);
    EXPECT_EQ(box->GetValue(), " 900");
}

TEST_F(SmallControlsTest, AWheelTurnTheDetailBoxCannotUseGoesToItsParent)
{
    auto* detail = new CEditMultiline(panel);
    // The box sits at (10, 10) in the panel and the turn happens at (5, 5) in the box, so the
    // parent must see (15, 15): the position is converted on the way, not just copied.
    detail->SetSize(10, 10, 200, 60);
    int parentTurns = 0;
    wxPoint parentPoint;
    panel->Bind(wxEVT_MOUSEWHEEL, [&](wxMouseEvent& event) {
        ++parentTurns;
        parentPoint = event.GetPosition();
    });
    const auto turn = [&](int rotation) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        // One notch is 120, and a positive rotation turns upwards.
        wheel.m_wheelRotation = rotation;
        wheel.m_wheelDelta = 120;
        wheel.m_linesPerAction = 3;
        wheel.SetPosition(wxPoint(5, 5));
        wheel.SetEventObject(detail);
        detail->GetEventHandler()->ProcessEvent(wheel);
    };
    detail->ChangeValue("一行");
    turn(120);
    EXPECT_EQ(parentTurns, 1) << "upwards on the first line";
    EXPECT_EQ(parentPoint, wxPoint(15, 15));
    turn(-120);
    EXPECT_EQ(parentTurns, 2) << "downwards when every line fits";

    wxString many;
    // Forty lines are far more than a box 60 pixels high can show, so there is room to scroll
    // down.
    for (int line = 0; line < 40; ++line)
        many += wxString::Format("第%d行\n", line);
    detail->ChangeValue(many);
    // Returns to the top, since the downward turn is only usable with lines left below; the yield
    // then lets pending layout and scrolling finish before the turn.
    detail->ShowPosition(0);
    wxYield();
    turn(-120);
    EXPECT_EQ(parentTurns, 2) << "downwards with lines below";
}

} // namespace Perioscan::Test
