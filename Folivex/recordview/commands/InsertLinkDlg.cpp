/*
 * Builds the link dialog in code and moves its three texts between the public strings and the edit
 * boxes. ShowModal copies the strings into the boxes, so a caller fills them first; OnOK checks
 * the boxes and copies them back only when the check passes. After Cancel the strings therefore
 * still hold what the caller put in.
 */
#include "Folivex/recordview/commands/InsertLinkDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/recordview/commands/EditorMenuRules.h"
#include "Folivex/ui/MessageBox.h"

namespace {

using namespace EditorMenuRules;

// A nonzero style also makes the box 60 pixels high, for several lines; with 0 the height is -1,
// the control's default.
wxTextCtrl* AddField(wxWindow* parent, wxSizer* sizer, int id, const char* label, long style = 0) {
  sizer->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label)), 0, wxLEFT | wxRIGHT | wxTOP, 10);
  auto* edit = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(360, style ? 60 : -1), style);
  sizer->Add(edit, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  return edit;
}

}  // namespace

CInsertLinkDlg::CInsertLinkDlg(wxWindow* parent)
    : wxDialog(parent, kDialogId, wxString::FromUTF8("插入链接")) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  displayEdit_ = AddField(this, sizer, kDisplayTextEdit, "要显示的文字：");
  addressEdit_ = AddField(this, sizer, kAddressEdit, "请输入WEB页地址：");
  remarkEdit_ = AddField(this, sizer, kRemarkEdit, "备注：", wxTE_MULTILINE);
  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  buttons->Realize();
  sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(sizer);
  // The handler does not skip the event, so wxDialog's own OK handling never closes the dialog;
  // only EndModal in OnOK does. Cancel is left to wxDialog.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

int CInsertLinkDlg::ShowModal() {
  displayEdit_->ChangeValue(wxString::FromUTF8(displayText));
  addressEdit_->ChangeValue(wxString::FromUTF8(address));
  remarkEdit_->ChangeValue(wxString::FromUTF8(remark));
  CentreOnParent();
  displayEdit_->SetFocus();
  return wxDialog::ShowModal();
}

void CInsertLinkDlg::OnOK() {
  const std::string text = displayEdit_->GetValue().utf8_string();
  const std::string url = addressEdit_->GetValue().utf8_string();
  const LinkCheck check = CheckInsertLink(text, url);
  if (!check.ok) {
    ShowMessageBox("", check.message, "", this, "提示", MB_OK | MB_ICONWARNING);
    // The check names the box to correct by its control id.
    if (wxWindow* edit = FindWindow(check.focus)) edit->SetFocus();
    return;
  }
  displayText = text;
  address = url;
  remark = remarkEdit_->GetValue().utf8_string();
  EndModal(wxID_OK);
}
