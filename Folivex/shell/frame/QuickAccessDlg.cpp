#include "Folivex/shell/frame/QuickAccessDlg.h"
#include "SRC/WxText.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CQuickAccessDlg::CQuickAccessDlg(wxWindow* parent, const std::vector<int>& controls)
    : wxDialog(parent, wxID_ANY, Text("自定义快速访问工具栏")), edit_(controls) {
  candidates_ = new wxListBox(this, kCandidatesId, wxDefaultPosition, wxSize(240, 320));
  for (const CQuickAccessEdit::Command& command : CQuickAccessEdit::Candidates())
    candidates_->Append(Text(command.caption));
  controls_ = new wxListBox(this, kControlsId, wxDefaultPosition, wxSize(240, 320));

  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, kAddId, Text("添加(&A) >>")), 0, wxEXPAND | wxBOTTOM, 6);
  buttons->Add(new wxButton(this, kRemoveId, Text("<< 删除(&R)")), 0, wxEXPAND | wxBOTTOM, 18);
  buttons->Add(new wxButton(this, kUpId, Text("上移(&U)")), 0, wxEXPAND | wxBOTTOM, 6);
  buttons->Add(new wxButton(this, kDownId, Text("下移(&D)")), 0, wxEXPAND);
  buttons->AddStretchSpacer();

  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(this, wxID_ANY, Text("可选命令：")), 0, wxBOTTOM, 4);
  left->Add(candidates_, 1, wxEXPAND);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(this, wxID_ANY, Text("快速访问工具栏：")), 0, wxBOTTOM, 4);
  right->Add(controls_, 1, wxEXPAND);

  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  lists->Add(left, 1, wxEXPAND);
  lists->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  lists->Add(right, 1, wxEXPAND);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(lists, 1, wxEXPAND | wxALL, 10);
  auto* ends = new wxStdDialogButtonSizer;
  ends->AddButton(new wxButton(this, wxID_OK, Text("确定")));
  ends->AddButton(new wxButton(this, wxID_CANCEL, Text("取消")));
  ends->Realize();
  top->Add(ends, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  CentreOnParent();

  FillControls(wxNOT_FOUND);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, kAddId);
  Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnAdd(); }, kCandidatesId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, kRemoveId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(true); }, kUpId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(false); }, kDownId);
}

void CQuickAccessDlg::FillControls(int selection) {
  controls_->Clear();
  for (int id : edit_.Controls()) {
    const std::string caption = CQuickAccessEdit::CaptionOf(id);
    controls_->Append(Text(caption.empty() ? std::to_string(id) : caption));
  }
  if (selection >= 0 && selection < static_cast<int>(controls_->GetCount())) controls_->SetSelection(selection);
}

void CQuickAccessDlg::OnAdd() {
  const int chosen = candidates_->GetSelection();
  if (chosen == wxNOT_FOUND) return;
  if (edit_.Add(CQuickAccessEdit::Candidates()[static_cast<std::size_t>(chosen)].id))
    FillControls(static_cast<int>(edit_.Controls().size()) - 1);
}

void CQuickAccessDlg::OnRemove() {
  const int chosen = controls_->GetSelection();
  if (edit_.Remove(chosen)) FillControls(std::min(chosen, static_cast<int>(edit_.Controls().size()) - 1));
}

void CQuickAccessDlg::OnMove(bool up) {
  const int chosen = controls_->GetSelection();
  if (up ? edit_.MoveUp(chosen) : edit_.MoveDown(chosen)) FillControls(up ? chosen - 1 : chosen + 1);
}
