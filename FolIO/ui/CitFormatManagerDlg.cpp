/*
 * Shows a check box for each format, in the order of the names, and hands the marks back through
 * Listed. The marks given at the start are kept in `initial_`, which view mode uses both to undo
 * clicks and as its result.
 */
#include "FolIO/ui/CitFormatManagerDlg.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace FolIO {

CitFormatManagerDlg::CitFormatManagerDlg(wxWindow* parent, const std::vector<std::string>& names,
                                         const std::vector<bool>& listed, bool editable)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("著录格式管理"), wxDefaultPosition, wxSize(380, 440),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      initial_(listed), editable_(editable)
{
    auto* hint = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("勾选的格式显示在输出格式列表中："));
    list_ = new wxCheckListBox(this, wxID_ANY);
    list_->SetName("formats");
    for (std::size_t i = 0; i < names.size(); ++i) {
        list_->Append(wxString::FromUTF8(names[i]));
        // Names beyond the end of `listed` start unchecked.
        list_->Check(static_cast<unsigned int>(i), i < listed.size() && listed[i]);
    }
    // The box has already changed when the event arrives, so view mode puts the first mark back.
    // Check raises no such event itself, so this does not loop.
    if (!editable_)
        list_->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) {
            const auto item = static_cast<unsigned int>(event.GetInt());
            list_->Check(item, item < initial_.size() && initial_[item]);
        });
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    // Enter confirms, Escape cancels.
    ok->SetDefault();
    SetEscapeId(wxID_CANCEL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(hint, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    layout->Add(list_, 1, wxEXPAND | wxALL, 8);
    layout->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(layout);
}

// When editable, the result has one entry for each name: three names with {true} given and nothing
// clicked yield {true, false, false}. View mode returns {true}, just as it came.
std::vector<bool> CitFormatManagerDlg::Listed() const
{
    if (!editable_)
        return initial_;
    std::vector<bool> listed;
    for (unsigned int i = 0; i < list_->GetCount(); ++i)
        listed.push_back(list_->IsChecked(i));
    return listed;
}

} // namespace FolIO
