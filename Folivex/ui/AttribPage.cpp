#include "Folivex/ui/AttribPage.h"

#include "Folivex/ui/ExternalOpener.h"
#include "SRC/CatchSite.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr int kRemarkHeight = 60;

}  // namespace

CAttribPage::CAttribPage(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  auto* lines = new wxBoxSizer(wxVERTICAL);
  for (const int id : {kNameId, kCreatedId, kModifiedId, kFoldersId, kRecordsId})
    lines->Add(new wxStaticText(this, id, wxString()), 0, wxALL, 4);

  auto* grid = new wxFlexGridSizer(3, 4, 4);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, kTargetLabelId, wxString::FromUTF8("目 标：")), 0, wxALIGN_CENTER_VERTICAL);
  target_ = new wxTextCtrl(this, kTargetId, wxString(), wxDefaultPosition, wxSize(260, -1), wxTE_READONLY);
  grid->Add(target_, 1, wxEXPAND);
  auto* find = new wxButton(this, kFindTargetId, wxString::FromUTF8("查找目标"));
  grid->Add(find);
  grid->Add(new wxStaticText(this, kRemarkLabelId, wxString::FromUTF8("备 注：")), 0, wxALIGN_TOP);
  remark_ = new wxTextCtrl(this, kRemarkId, wxString(), wxDefaultPosition, wxSize(260, kRemarkHeight),
                           wxTE_MULTILINE);
  grid->Add(remark_, 1, wxEXPAND);
  grid->AddSpacer(0);
  lines->Add(grid, 1, wxEXPAND | wxALL, 4);
  SetSizer(lines);

  find->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFindTarget(); });
  Bind(wxEVT_CHAR_HOOK, &CAttribPage::OnCharHook, this);
}

void CAttribPage::InitDialog() {
  const std::pair<int, const std::string*> texts[] = {
      {kNameId, &m_strName},       {kCreatedId, &m_strCreated}, {kModifiedId, &m_strModified},
      {kFoldersId, &m_strFolders}, {kRecordsId, &m_strRecords}};
  for (const auto& [id, text] : texts) FindWindow(id)->SetLabel(wxString::FromUTF8(*text));
  remark_->ChangeValue(wxString::FromUTF8(m_strRemark));
  target_->ChangeValue(wxString::FromUTF8(m_strTarget));
  if (!m_bRoot) {
    // The target line goes; the remark box takes its room.
    for (const int id : {kFindTargetId, kTargetId, kTargetLabelId}) FindWindow(id)->Hide();
    remark_->SetMinSize(wxSize(remark_->GetMinSize().x, kRemarkHeight + kTargetLineHeight));
  }
  Layout();
}

bool CAttribPage::TransferDataFromWindow() {
  m_strRemark = remark_->GetValue().utf8_string();
  return true;
}

void CAttribPage::OnFindTarget() {
  if (!m_strTarget.empty()) ShowInFolder(m_strTarget);
}

void CAttribPage::OnCharHook(wxKeyEvent& event) {
  const bool enter = event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
  const wxWindow* focus = FindFocus();
  if (enter && focus != remark_ && !(focus && focus->GetId() == kFindTargetId)) return;
  event.Skip();
}
