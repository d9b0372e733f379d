#pragma once
// A simulated user for the dialogs of opening and making databases: typing
// into fields, pressing buttons, and answering the message boxes that come
// up, with a record of what they said.

#include "Folivex/ui/MessageBox.h"
#include "tests/support/ModalWatchdog.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace OpenDatabaseTest {

inline void Click(wxWindow& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

inline wxTextCtrl* Field(wxWindow& dialog, int id)
{
    return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
}

inline void Type(wxWindow& dialog, int id, const std::string& text)
{
    wxTextCtrl* field = Field(dialog, id);
    ASSERT_NE(field, nullptr) << "no field " << id;
    field->SetFocus();
    field->ChangeValue(wxString::FromUTF8(text));
}

inline std::string TextOf(wxWindow& dialog, int id)
{
    wxWindow* window = dialog.FindWindow(id);
    if (!window)
        return "<none>";
    if (auto* field = dynamic_cast<wxTextCtrl*>(window))
        return field->GetValue().utf8_string();
    return window->GetLabel().utf8_string();
}

inline void Choose(wxWindow& dialog, int radioId)
{
    auto* radio = dynamic_cast<wxRadioButton*>(dialog.FindWindow(radioId));
    ASSERT_NE(radio, nullptr) << "no radio button " << radioId;
    radio->SetValue(true);
    wxCommandEvent selected(wxEVT_RADIOBUTTON, radioId);
    selected.SetEventObject(radio);
    selected.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(selected);
}

// Whether the field has the focus with its whole text selected.
inline bool FocusedWithTextSelected(wxWindow& dialog, int id)
{
    wxTextCtrl* field = Field(dialog, id);
    long from = 0;
    long to = 0;
    field->GetSelection(&from, &to);
    const bool focused = wxWindow::FindFocus() == field;
    const bool selected = from == 0 && to == field->GetLastPosition();
    EXPECT_TRUE(focused) << "focus on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1);
    EXPECT_TRUE(selected) << from << "-" << to << " of " << field->GetLastPosition();
    return focused && selected;
}

struct ShownBox {
    std::string text;
    std::string caption;
};

// Answers every message box: with the next queued answer, else with OK (or
// Yes for a question).
class MessageBoxes {
public:
    std::vector<ShownBox> shown;
    std::deque<int> answers;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : shown)
            texts.push_back(box.text);
        return texts;
    }

private:
    Folivex::Test::OnModal<CMessageBox> user_{[this](CMessageBox& box) {
        // The box breaks long lines to fit; the text is the one given.
        std::string text = TextOf(box, CMessageBox::kTextId);
        std::erase(text, '\n');
        shown.push_back({text, box.GetTitle().utf8_string()});
        int answer = IDOK;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        } else if (!box.FindWindow(IDOK)) {
            answer = IDYES;
        }
        Click(box, answer);
    }};
};

} // namespace OpenDatabaseTest
