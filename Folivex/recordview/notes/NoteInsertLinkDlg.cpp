/*
 * Builds a two-field form for the shown text and the link target, and hands the checked values
 * back through its getters. The text field starts with the text the caller offers. The stored
 * strings change only when OK passes CheckNoteLink, so callers read them after ShowModal returns
 * wxID_OK.
 */
#include "Folivex/recordview/notes/NoteInsertLinkDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/recordview/notes/NoteRules.h"
#include "Folivex/ui/MessageBox.h"

CNoteInsertLinkDlg::CNoteInsertLinkDlg(wxWindow* parent, const std::string& shownText)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("在笔记中插入链接"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      text_(shownText) {
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 8));
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("要显示的文字：")), 0, wxALIGN_CENTER_VERTICAL);
  textBox_ = new wxTextCtrl(this, kShownTextId, wxString::FromUTF8(shownText), wxDefaultPosition, wxSize(320, -1));
  grid->Add(textBox_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("链接目标：")), 0, wxALIGN_CENTER_VERTICAL);
  targetBox_ = new wxTextCtrl(this, kTargetId, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
  grid->Add(targetBox_, 1, wxEXPAND);
  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxString::FromUTF8("确定")));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  buttons->Realize();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grid, 1, wxEXPAND | wxALL, 12);
  sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(sizer);
  // This handler replaces the dialog's default treatment of OK, so the dialog closes only where
  // OnOk calls EndModal.
  Bind(wxEVT_BUTTON, &CNoteInsertLinkDlg::OnOk, this, wxID_OK);
  targetBox_->SetFocus();
}

void CNoteInsertLinkDlg::OnOk(wxCommandEvent&) {
  std::string text = textBox_->GetValue().utf8_string();
  std::string target = targetBox_->GetValue().utf8_string();
  // Works on local copies and may rewrite them: text " " with target " a " comes back as "a" and
  // "a". A refusal leaves the fields and the stored strings alone.
  if (!CheckNoteLink(text, target)) {
    ShowMessageBox({}, "请输入链接目标", {}, this, "数据校验", MB_OK | MB_ICONWARNING);
    targetBox_->SetFocus();
    return;
  }
  text_ = text;
  target_ = target;
  EndModal(wxID_OK);
}
