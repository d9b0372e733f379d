#include "CiteUpgradeTool/CiteUpgradeToolDlg.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CiteUpgradeTool/CiteUpgrade.h"
#include "CiteUpgradeTool/CiteUpgradeTexts.h"
#include "CiteUpgradeTool/ReferenceTypeMap.h"

namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text); }
std::string U(const wxString& text) { return text.utf8_string(); }

// The filter as the toolkit's dialogs read it.
wxString Filter() { return W(CiteUpgradeTexts::kFilter); }

}  // namespace

CCiteUpgradeToolDlg::CCiteUpgradeToolDlg(wxWindow* parent)
    : wxDialog(parent, kDialogId, W(CiteUpgradeTexts::kCaption)) {
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, W("文件设置"));
  auto* grid = new wxFlexGridSizer(3, wxSize(6, 6));
  grid->AddGrowableCol(1);
  source_ = new wxTextCtrl(group->GetStaticBox(), kSourceEdit, {}, wxDefaultPosition, wxSize(360, -1));
  target_ = new wxTextCtrl(group->GetStaticBox(), kTargetEdit, {}, wxDefaultPosition, wxSize(360, -1));
  grid->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, W("原始文件")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(source_, 1, wxEXPAND);
  grid->Add(new wxButton(group->GetStaticBox(), kSourceBrowse, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
  grid->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, W("另存文件")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(target_, 1, wxEXPAND);
  grid->Add(new wxButton(group->GetStaticBox(), kTargetBrowse, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
  group->Add(grid, 0, wxEXPAND | wxALL, 6);

  // Two lines: the report has two.
  status_ = new wxStaticText(this, kStatusText, "\n", wxDefaultPosition, wxSize(-1, -1), wxST_NO_AUTORESIZE);
  status_->SetMinSize(wxSize(-1, 2 * status_->GetCharHeight() + 4));

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, kOkButton, W("确定(&O)"));
  buttons->AddStretchSpacer();
  buttons->Add(ok, 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, kCloseButton, W("关闭(&C)")));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(group, 0, wxEXPAND | wxALL, 10);
  top->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  ok->SetDefault();
  SetEscapeId(kCloseButton);

  Bind(wxEVT_BUTTON, &CCiteUpgradeToolDlg::OnBrowseSource, this, kSourceBrowse);
  Bind(wxEVT_BUTTON, &CCiteUpgradeToolDlg::OnBrowseTarget, this, kTargetBrowse);
  Bind(wxEVT_BUTTON, &CCiteUpgradeToolDlg::OnBnClickedOk, this, kOkButton);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kCloseButton); }, kCloseButton);
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog(); });

  SetReferenceTypeFailureHandler(
      [this](const char* text) { ShowMessage(text, CiteUpgradeTexts::kCaption, wxOK | wxICON_WARNING); });
  CentreOnScreen();
}

CCiteUpgradeToolDlg::~CCiteUpgradeToolDlg() { SetReferenceTypeFailureHandler(nullptr); }

void CCiteUpgradeToolDlg::OnInitDialog() {
  status_->SetLabel({});
  source_->SetFocus();
}

void CCiteUpgradeToolDlg::OnBrowseSource(wxCommandEvent&) {
  wxFileDialog dialog(this, wxFileSelectorPromptStr, {}, {}, Filter(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return;
  const std::string path = U(dialog.GetPath());
  source_->ChangeValue(W(path));
  if (target_->GetValue().empty()) target_->ChangeValue(W(ProposeTargetPath(path)));
}

void CCiteUpgradeToolDlg::OnBrowseTarget(wxCommandEvent&) {
  wxFileDialog dialog(this, wxFileSelectorPromptStr, {}, {}, Filter(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return;
  target_->ChangeValue(W(CompleteTargetPath(U(dialog.GetPath()), U(source_->GetValue()))));
}

void CCiteUpgradeToolDlg::OnBnClickedOk(wxCommandEvent&) {
  const std::string source = U(source_->GetValue());
  const std::string target = U(target_->GetValue());
  if (NeedsReplaceQuestion(source, target) &&
      ShowMessage(CiteUpgradeTexts::kReplaceQuestion, CiteUpgradeTexts::kReplaceCaption,
                  wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES)
    return;
  status_->SetLabel(W(CiteUpgradeTexts::kWorking));
  status_->Update();
  const CiteUpgradeOutcome outcome = CCiteUpgrade().Run(source, target);
  status_->SetLabel(W(outcome.report));
  if (!outcome.error.empty()) {
    ShowMessage(outcome.error, CiteUpgradeTexts::kErrorCaption, wxOK | wxICON_ERROR);
    return;
  }
  if (!outcome.notice.empty()) {
    ShowMessage(outcome.notice, CiteUpgradeTexts::kNoticeCaption, wxOK | wxICON_INFORMATION);
    return;
  }
  ShowMessage(CiteUpgradeTexts::kDone, CiteUpgradeTexts::kDoneCaption, wxOK | wxICON_INFORMATION);
}

int CCiteUpgradeToolDlg::ShowMessage(const std::string& text, const std::string& caption, long style) {
  wxGenericMessageDialog box(this, W(text), W(caption), style | wxCENTRE);
  box.SetYesNoLabels(W("是(&Y)"), W("否(&N)"));
  box.SetOKLabel(W("确定"));
  return box.ShowModal();
}
