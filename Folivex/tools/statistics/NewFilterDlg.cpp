/*
 * Builds a small modal dialog and decides whether the typed word may be taken. OnOK trims the text
 * and passes it with the listed words to CheckWord. A refusal is shown and leaves the dialog open;
 * otherwise the word is stored for the caller and the dialog ends with wxID_OK.
 */
#include "Folivex/tools/statistics/NewFilterDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/tools/statistics/AnalyzeSettingsFile.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/MessageBoxLogic.h"

CNewFilterDlg::CNewFilterDlg(wxWindow* parent, std::vector<std::string> listed)
    : wxDialog(parent, 454, wxString::FromUTF8("新建过滤词")), listed_(std::move(listed)) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("请输入过滤词：")), 0, wxALL, 8);
  edit_ = new wxTextCtrl(this, kWordId, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  sizer->Add(edit_, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  buttons->Realize();
  sizer->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
  SetSizerAndFit(sizer);
  ok->SetDefault();
  // The handler does not skip the event, so wxDialog's own OK handling does not run and a refused
  // word can keep the dialog open.
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
}

std::string CNewFilterDlg::CheckWord(const std::vector<std::string>& listed, const std::string& word) {
  return Analyze::ContainsFilterWord(listed, word) ? "列表中已存在该过滤词" : "";
}

void CNewFilterDlg::OnOK() {
  // Trimmed before the comparison, so a listed word typed with blanks around it still counts as a
  // duplicate.
  const std::string word(Analyze::TrimBlanks(std::string(edit_->GetValue().utf8_str())));
  const std::string refusal = CheckWord(listed_, word);
  if (!refusal.empty()) {
    ShowMessageBox("", refusal, "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    return;
  }
  word_ = word;
  EndModal(wxID_OK);
}
