#include "Folivex/tools/batch/BatchReplaceDlg.h"
#include "SRC/WxText.h"

#include "Folivex/core/IRecordEditorState.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/tools/batch/BatchEditDlg.h"
#include "Folivex/tools/batch/BatchProgressArea.h"
#include "Folivex/tools/batch/SelFieldDlg.h"
#include "Folivex/ui/MessageBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

void SetAllowed(wxCheckBox* box, bool allowed) {
  if (!allowed) box->SetValue(false);
  box->Enable(allowed);
}

}  // namespace

CBatchReplaceDlg::CBatchReplaceDlg(wxWindow* parent, const IBatchRecordList* list)
    : wxDialog(parent, wxID_ANY, U("批量替换")), list_(list) {
  scope_ = MakeBatchScopeList(this, kScopeId);
  field_ = new wxTextCtrl(this, kFieldId, "", wxDefaultPosition, wxSize(220, -1), wxTE_READONLY);
  chooseField_ = new wxButton(this, kChooseFieldId, U("选择字段"));
  find_ = new wxTextCtrl(this, kFindId);
  replace_ = new wxTextCtrl(this, kReplaceId);
  wholeWord_ = new wxCheckBox(this, kWholeWordId, U("全字匹配"));
  matchCase_ = new wxCheckBox(this, kMatchCaseId, U("大小写匹配"));
  ignoreBlanks_ = new wxCheckBox(this, kIgnoreBlanksId, U("忽略空白"));
  progress_ = std::make_unique<CBatchProgressArea>(*this);

  auto* grid = new wxFlexGridSizer(3, 8, 8);
  grid->AddGrowableCol(1);
  const auto row = [&](const char* text, wxWindow* control, wxWindow* extra) {
    grid->Add(new wxStaticText(this, wxID_ANY, U(text)), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    grid->Add(control, 1, wxEXPAND);
    if (extra)
      grid->Add(extra);
    else
      grid->AddSpacer(0);
  };
  row("查找范围：", scope_, nullptr);
  row("查找字段：", field_, chooseField_);
  row("查找：", find_, nullptr);
  row("替换为：", replace_, nullptr);
  auto* options = new wxBoxSizer(wxHORIZONTAL);
  options->Add(wholeWord_, 0, wxRIGHT, 12);
  options->Add(matchCase_, 0, wxRIGHT, 12);
  options->Add(ignoreBlanks_);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, U("替换全部")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, U("关闭")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);
  top->Add(options, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  top->Add(progress_->Sizer(), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  CentreOnScreen();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChooseField(); }, kChooseFieldId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReplaceAll(); }, wxID_OK);
  // Every change of the find text counts, pasted text included.
  find_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateOptions(); });
  for (wxCheckBox* box : {wholeWord_, matchCase_, ignoreBlanks_})
    box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateOptions(); });
}

CBatchReplaceDlg::~CBatchReplaceDlg() = default;

void CBatchReplaceDlg::SetField(const std::string& name, const std::string& caption) {
  fieldName_ = name;
  field_->ChangeValue(U(caption));
  UpdateOptions();
}

void CBatchReplaceDlg::OnChooseField() {
  CSelFieldDlg chooser(this);
  if (chooser.ShowModal() != wxID_OK) return;
  SetField(chooser.GetFieldName(), chooser.GetFieldCaption());
}

void CBatchReplaceDlg::UpdateOptions() {
  const ReplaceOptions checked{matchCase_->GetValue(), ignoreBlanks_->GetValue(), wholeWord_->GetValue()};
  const ReplaceOptionStates allowed = OptionStatesFor(fieldName_, find_->GetValue().utf8_string(), checked);
  SetAllowed(wholeWord_, allowed.wholeWord);
  SetAllowed(matchCase_, allowed.matchCase);
  SetAllowed(ignoreBlanks_, allowed.ignoreBlanks);
}

bool CBatchReplaceDlg::CheckInput(const BatchReplaceRequest& request) {
  const std::optional<BatchInputRefusal> refusal = CheckBatchReplaceInput(request);
  if (!refusal) return true;
  ShowMessageBox("", refusal->message, "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
  wxWindow* focus = chooseField_;
  if (refusal->focus == BatchInputRefusal::kFocusFind) focus = find_;
  if (refusal->focus == BatchInputRefusal::kFocusReplace) focus = replace_;
  focus->SetFocus();
  if (refusal->selectAll)
    if (auto* edit = dynamic_cast<wxTextCtrl*>(focus)) edit->SelectAll();
  return false;
}

void CBatchReplaceDlg::OnReplaceAll() {
  BatchReplaceRequest request;
  request.field = fieldName_;
  request.find = find_->GetValue().utf8_string();
  request.replace = replace_->GetValue().utf8_string();
  request.options = {matchCase_->GetValue(), ignoreBlanks_->GetValue(), wholeWord_->GetValue()};
  if (!CheckInput(request)) return;
  if (ShowMessageBox("", "确实要更改相应字段内容吗？", "", this, kCaptionMessage, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const auto scope = static_cast<BatchScope>(scope_->GetSelection());
  CBatchRun run(GetSysManager()->GetDatabase(), list_, progress_.get(), RecordEditorState::Get());
  const auto outcome = progress_->RunBusy(
      "正在进行批量替换，请稍候……", [&] { run.Prepare(scope); },
      [&](const std::atomic<bool>& cancel) {
        run.Write(request.field, "批量替换：", [&](ILIRecord& record) { return ComputeBatchReplace(request, record); }, &cancel);
      },
      [&] { run.Finish(); });
  if (outcome != CBatchProgressArea::Outcome::kDone) return;
  ShowMessageBox("", BatchDoneText("批量替换", run.Written()), "", this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
  EndModal(wxID_OK);
}
