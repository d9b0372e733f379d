#include "Folivex/tools/batch/BatchEditDlg.h"
#include "SRC/WxText.h"

#include "Folivex/core/IRecordEditorState.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/tools/batch/BatchProgressArea.h"
#include "Folivex/tools/batch/SelFieldDlg.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

const char* const kModes[] = {"替换整个字段为", "删除字段前缀", "删除字段后缀", "修改整个字段的大小写"};

}  // namespace

wxChoice* MakeBatchScopeList(wxWindow* parent, int id) {
  auto* scope = new wxChoice(parent, id);
  for (const char* text : {"选中目录的所有文献", "列表中的所有文献", "列表中选中的文献", "当前数据库中的所有文献"})
    scope->Append(U(text));
  scope->SetSelection(kScopeListSelected);
  return scope;
}

CBatchEditDlg::CBatchEditDlg(wxWindow* parent, const IBatchRecordList* list)
    : wxDialog(parent, wxID_ANY, U("批量编辑")), list_(list) {
  field_ = new wxTextCtrl(this, kFieldId, "", wxDefaultPosition, wxSize(220, -1), wxTE_READONLY);
  scope_ = MakeBatchScopeList(this, kScopeId);
  mode_ = new wxChoice(this, kModeId);
  for (const char* text : kModes) mode_->Append(U(text));
  mode_->SetSelection(kEditReplaceWhole);
  content_ = new wxTextCtrl(this, kContentId, "", wxDefaultPosition, wxSize(320, 90), wxTE_MULTILINE);
  caseRule_ = new wxChoice(this, kCaseRuleId);
  for (const char* text : {"词首大写", "句首大写", "全部大写", "全部小写"}) caseRule_->Append(U(text));
  caseRule_->SetSelection(kCaseWords);
  caseRule_->Hide();
  insert_ = new wxButton(this, kInsertFieldId, U("插入字段"));
  progress_ = std::make_unique<CBatchProgressArea>(*this);

  auto* grid = new wxFlexGridSizer(3, 8, 8);
  grid->AddGrowableCol(1);
  grid->AddGrowableRow(3);
  const auto label = [&](const char* text) {
    grid->Add(new wxStaticText(this, wxID_ANY, U(text)), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
  };
  label("编辑字段：");
  grid->Add(field_, 1, wxEXPAND);
  grid->Add(new wxButton(this, kChooseFieldId, U("选择字段")));
  label("编辑范围：");
  grid->Add(scope_, 1, wxEXPAND);
  grid->AddSpacer(0);
  label("编辑方式：");
  grid->Add(mode_, 1, wxEXPAND);
  grid->AddSpacer(0);
  grid->Add(new wxStaticText(this, wxID_ANY, U("编辑内容：")), 0, wxALIGN_RIGHT);
  auto* contentBox = new wxBoxSizer(wxVERTICAL);
  contentBox->Add(content_, 1, wxEXPAND);
  contentBox->Add(caseRule_, 0, wxEXPAND);
  grid->Add(contentBox, 1, wxEXPAND);
  grid->Add(insert_, 0, wxALIGN_TOP);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, U("确定")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, U("取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 10);
  top->Add(progress_->Sizer(), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  CentreOnScreen();

  CatchAtSite(CATCH_SITE(this), [&] { fields_ = GeneralTypeFields(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChooseField(); }, kChooseFieldId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnInsertField(); }, kInsertFieldId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  mode_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnModeChanged(); });
}

CBatchEditDlg::~CBatchEditDlg() = default;

void CBatchEditDlg::SetField(const std::string& name, const std::string& caption) {
  fieldName_ = name;
  field_->ChangeValue(U(caption));
  const auto wanted = static_cast<unsigned>(BatchEditModeCount(name));
  if (wanted == 1 && mode_->GetCount() == 4) {
    // A number field is only replaced whole; that mode is chosen, so no run
    // goes without a mode.
    while (mode_->GetCount() > 1) mode_->Delete(mode_->GetCount() - 1);
    mode_->SetSelection(kEditReplaceWhole);
    OnModeChanged();
    insert_->Disable();
  } else if (wanted == 4 && mode_->GetCount() == 1) {
    for (int i = 1; i < 4; ++i) mode_->Append(U(kModes[i]));
    insert_->Enable(mode_->GetSelection() == kEditReplaceWhole);
  }
}

void CBatchEditDlg::OnChooseField() {
  CSelFieldDlg chooser(this);
  if (chooser.ShowModal() != wxID_OK) return;
  SetField(chooser.GetFieldName(), chooser.GetFieldCaption());
}

void CBatchEditDlg::OnModeChanged() {
  const BatchEditControls controls = ControlsForMode(mode_->GetSelection());
  content_->Show(controls.showContent);
  caseRule_->Show(controls.showCaseRule);
  insert_->Enable(controls.insertField && !IsBatchNumberField(fieldName_));
  Layout();
}

void CBatchEditDlg::OnInsertField() {
  CSelFieldDlg chooser(this);
  if (chooser.ShowModal() != wxID_OK) return;
  const wxString placeholder = U("[" + chooser.GetFieldCaption() + "]");
  long from = 0;
  long to = 0;
  content_->GetSelection(&from, &to);
  if (from != to)
    content_->Replace(from, to, placeholder);
  else
    content_->WriteText(placeholder);
  content_->SetFocus();
}

bool CBatchEditDlg::CheckInput(BatchEditRequest& request) {
  const std::optional<BatchInputRefusal> refusal = CheckBatchEditInput(request, fields_);
  if (!refusal) return true;
  ShowMessageBox("", refusal->message, "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
  if (refusal->focus == BatchInputRefusal::kFocusContent) {
    content_->SetFocus();
    if (refusal->selectAll) content_->SelectAll();
  }
  return false;
}

void CBatchEditDlg::OnOK() {
  BatchEditRequest request;
  request.field = fieldName_;
  request.mode = mode_->GetSelection();
  request.content = content_->GetValue().utf8_string();
  request.caseRule = static_cast<CaseRule>(caseRule_->GetSelection());
  if (!CheckInput(request)) return;
  if (ShowMessageBox("", "确实要更改相应字段内容吗？", "", this, kCaptionMessage, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const auto scope = static_cast<BatchScope>(scope_->GetSelection());
  CBatchRun run(GetSysManager()->GetDatabase(), list_, progress_.get(), RecordEditorState::Get());
  const auto outcome = progress_->RunBusy(
      "正在进行批量编辑，请稍候……", [&] { run.Prepare(scope); },
      [&](const std::atomic<bool>& cancel) {
        run.Write(request.field, "批量编辑：", [&](ILIRecord& record) { return ComputeBatchEdit(request, record); }, &cancel);
      },
      [&] { run.Finish(); });
  if (outcome != CBatchProgressArea::Outcome::kDone) return;
  ShowMessageBox("", BatchDoneText("批量编辑", run.Written()), "", this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
  EndModal(wxID_OK);
}
