/*
 * Builds the name dialog and keeps it open until the caller's check accepts the text. The check
 * sees the text as typed, and the trimmed name is stored only on acceptance.
 */
#include "Folivex/tools/types/NewLiteratureTypeDlg.h"
#include "SRC/WxText.h"

#include "Folivex/tools/labels/ClassLabelEditor.h"
#include "Folivex/ui/MessageBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CNewLiteratureTypeDlg::CNewLiteratureTypeDlg(wxWindow* parent, const std::string& title, const std::string& text,
                                             Check check)
    : wxDialog(parent, wxID_ANY, U(title)), check_(std::move(check)) {
  edit_ = new wxTextCtrl(this, kNameId, U(text), wxDefaultPosition, wxSize(280, -1));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, U("请输入文献类型名称：")), 0, wxALL, 10);
  top->Add(edit_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, U("确定"));
  // Enter in the name box answers 确定.
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, U("取消")));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  CentreOnParent();
  edit_->SetFocus();
  edit_->SelectAll();
  // The handler does not skip the event, so the default handling of OK, which would close the
  // dialog, does not run. OnOK alone decides when to close.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CNewLiteratureTypeDlg::OnOK() {
  const std::string text = edit_->GetValue().utf8_string();
  // An empty check function accepts every name.
  if (const auto refusal = check_ ? check_(text) : std::nullopt) {
    ShowMessageBox("", *refusal, "", this, "提示", MB_OK | MB_ICONWARNING);
    edit_->SetFocus();
    edit_->SelectAll();
    edit_->ShowPosition(0);
    return;
  }
  // The name must be stored before EndModal, since the caller reads it once the dialog has
  // returned.
  name_ = TrimLabelName(text);
  EndModal(wxID_OK);
}
