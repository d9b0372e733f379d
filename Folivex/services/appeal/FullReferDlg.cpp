/*
 * Runs a full-text request for chosen literature records: the login, the dialog where each row's
 * points and language are set, and the submission. RunFullReferDlg loads the records, then calls
 * OnInitDialog itself before ShowModal, so that a failed login never shows the dialog. The grid
 * and rows_ run in parallel, grid row r showing rows_[r]; edits go into rows_ and the corrected
 * score back into the grid. OnOK builds the form text from rows_, the notes and the deadline, and
 * SubmitAppealRequest sends it, stores the accepted items and lowers the balance.
 */
#include "Folivex/services/appeal/FullReferDlg.h"
#include "SRC/WxText.h"

#include <atomic>
#include <memory>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FolIO/IRows.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/services/account/ServiceAccount.h"
#include "Folivex/services/appeal/AppealDeal.h"
#include "Folivex/services/appeal/AppealWindows_p.h"
#include "Folivex/ui/ExternalOpener.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Folivex/ui/controls/DateBox.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"
#include "SRC/CatchSite.h"
#include "SRC/ServiceAddress.h"

// Makes at most two attempts: the second runs only after the service refused the first and the
// user gave an account again. An account already logged in returns before any wait box appears.
bool EnsureAppealLogin(wxWindow* parent) {
  CServiceAccount& account = CServiceAccount::Get();
  std::optional<ServiceAccountValue> value = account.Ensure(parent);
  if (!value) return false;
  if (GetAppealDeal().IsLogin(*value)) return true;
  const AppealSettings settings = AppealSettings::Read();
  for (int attempt = 0; attempt < 2; ++attempt) {
    CWaitBox wait(AppealWaitOwner(parent), true, 1000);
    wait.SetText("正在登录服务器，请稍候……");
    // A server that never answers is left by 取消, not only at the reply's
    // deadline.
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    wait.SetCancel([stop] { *stop = true; });
    const ServiceAccountValue tried = *value;
    const AppealOutcome login = wait.Run([&] { return GetAppealDeal().Login(settings, tried, stop); });
    wait.Close();
    // Success is tested before the stop flag, so a login that got through despite 取消 still counts.
    // A stopped one ends without an error message, as the user ended it.
    if (login.ok) return true;
    if (*stop) return false;
    ShowMessageBox("", login.errorText, "", parent, kCaptionError, MB_OK | MB_ICONERROR);
    // Only a refusal by the service itself is worth asking again, once.
    if (attempt > 0 || !login.refusedByService) return false;
    value = account.AskAgain(parent);
    if (!value) return false;
  }
  return false;
}

bool SubmitAppealRequest(wxWindow* owner, CWaitBox& wait, IUserTable* database, const std::string& params, int charge,
                         long failureIcon) {
  const AppealSettings settings = AppealSettings::Read();
  const AppealOutcome outcome = wait.Run([&] { return GetAppealDeal().Commit(settings, params); });
  if (!outcome.ok) {
    wait.Hide();
    ShowMessageBox("", outcome.errorText, "", owner, kCaptionError, MB_OK | failureIcon);
    return false;
  }
  wait.Close();
  // The rows must be in the database before the list is told to reload, or it would read the old
  // ones.
  SaveAppealRows(database, outcome.items);
  GetAppealDeal().LowerBalance(charge);
  SendMessage(GetRegisteredWindow(WindowNumbers::AppealListView), WM_APPEAL_RELOAD);
  ShowMessageBox("", "成功提交求助信息", "", owner, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
  return true;
}

CAppealRecord::CAppealRecord(CComPtr<ILIRecord> record, int minChinese, int minEnglish)
    : record_(std::move(record)) {
  // The order matters: the preview is built from the fields, the language guess reads title and
  // preview together, and the starting score follows the guess. ASCII digits and punctuation in
  // the preview count against Chinese.
  fields = ReadAppealRecordFields(record_.Get());
  preview = AppealPreviewLine(fields);
  chinese = IsMostlyChinese(fields.title + preview);
  score = chinese ? minChinese : minEnglish;
}

CFullReferDlg::CFullReferDlg(const std::vector<CComPtr<ILIRecord>>& records, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, W("全文求助"), wxDefaultPosition, wxSize(560, 480),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      records_(records) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  report_ = new wxGrid(this, kReportId);
  report_->CreateGrid(0, 4);
  report_->HideRowLabels();
  const char* titles[] = {"标题", "分值", "中文", ""};
  const int widths[] = {300, 50, 40, 50};
  for (int c = 0; c < 4; ++c) {
    report_->SetColLabelValue(c, W(titles[c]));
    report_->SetColSize(c, widths[c]);
  }
  report_->DisableDragColMove();
  report_->DisableDragColSize();
  top->Add(report_, 1, wxEXPAND | wxALL, 6);

  auto* limits = new wxStaticBoxSizer(wxVERTICAL, this, W("附加限制"));
  auto* line1 = new wxBoxSizer(wxHORIZONTAL);
  line1->Add(new wxStaticText(this, 1170, W("有效期至(&P)：")), 0, wxALIGN_CENTER_VERTICAL);
  deadline_ = new CDateBox(this, kDeadlineId);
  const wxDateTime today = wxDateTime::Today();
  // The range runs from tomorrow to seven days ahead: on 10 May, from 11 to 17 May, with the last
  // day preselected.
  deadline_->SetDateRange(today + wxDateSpan::Day(), today + wxDateSpan::Days(7));
  deadline_->SetDate(today + wxDateSpan::Days(7));
  line1->Add(deadline_, 0, wxLEFT, 4);
  line1->Add(new wxStaticText(this, 1171, W("（求助有效期最多7天）")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  limits->Add(line1, 0, wxALL, 4);
  auto* line2 = new wxBoxSizer(wxHORIZONTAL);
  line2->Add(new wxStaticText(this, 1172, W("求助附言(&A)：")), 0, wxALIGN_CENTER_VERTICAL);
  notes_ = new wxTextCtrl(this, kNotesId);
  line2->Add(notes_, 1, wxLEFT, 4);
  line2->Add(new wxStaticText(this, 1173, W("预设附言(&B)：")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
  const wxString presets[] = {W("只要PDF格式的全文"), W("只要英文语言的全文")};
  preset_ = new wxComboBox(this, kPresetId, wxString(), wxDefaultPosition, wxDefaultSize, 2, presets, wxCB_READONLY);
  line2->Add(preset_, 0, wxLEFT, 4);
  limits->Add(line2, 0, wxALL | wxEXPAND, 4);
  top->Add(limits, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, W("提交(&O)")), 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, W("取消(&C)")), 0, wxALL, 4);
  top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 4);
  SetSizer(top);

  report_->Bind(wxEVT_GRID_CELL_CHANGED, &CFullReferDlg::OnCellChanged, this);
  report_->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CFullReferDlg::OnCellClick, this);
  preset_->Bind(wxEVT_COMBOBOX, &CFullReferDlg::OnPreset, this);
  Bind(wxEVT_BUTTON, &CFullReferDlg::OnOK, this, wxID_OK);
  Bind(wxEVT_UPDATE_UI, &CFullReferDlg::OnUpdateOK, this, wxID_OK);
}

int CFullReferDlg::MinimumOf(bool chinese) const {
  return chinese ? GetAppealDeal().GetMinChineseScore() : GetAppealDeal().GetMinEnglishScore();
}

bool CFullReferDlg::OnInitDialog() {
  return CatchAtSite(CATCH_SITE(this), [&] {
    if (!EnsureAppealLogin(GetParent() ? GetParent() : this)) return false;
    SetTitle(GetTitle() + W("---当前账户[" + GetAppealDeal().GetLoginUserId() + "]余额：" +
                            std::to_string(GetAppealDeal().GetBalance())));
    // Records past kMaxRows get no row. The rows are built after the login because their scores
    // start at the account's minimums.
    for (std::size_t i = 0; i < records_.size() && rows_.size() < kMaxRows; ++i)
      rows_.emplace_back(records_[i], MinimumOf(true), MinimumOf(false));
    Populate();
    return true;
  }, false);
}

void CFullReferDlg::Populate() {
  if (report_->GetNumberRows() > 0) report_->DeleteRows(0, report_->GetNumberRows());
  report_->AppendRows(static_cast<int>(rows_.size()));
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const CAppealRecord& row = rows_[static_cast<std::size_t>(r)];
    std::string preview = row.preview;
    // The preview separates its lines with CR LF; the cell gets the LF alone.
    for (auto at = preview.find('\r'); at != std::string::npos; at = preview.find('\r')) preview.erase(at, 1);
    report_->SetCellValue(r, kTitleColumn, W(row.fields.title + "\n" + preview));
    report_->SetReadOnly(r, kTitleColumn);
    report_->SetCellValue(r, kScoreColumn, wxString::Format("%d", row.score));
    report_->SetCellEditor(r, kChineseColumn, new wxGridCellBoolEditor());
    report_->SetCellRenderer(r, kChineseColumn, new wxGridCellBoolRenderer());
    // "1" and the empty string are the two values the grid's check-box editor uses by default.
    report_->SetCellValue(r, kChineseColumn, row.chinese ? "1" : "");
    report_->SetCellValue(r, kDeleteColumn, W("删除"));
    report_->SetReadOnly(r, kDeleteColumn);
  }
  report_->AutoSizeRows();
}

std::vector<AppealRequestRow> CFullReferDlg::GetRows() const {
  std::vector<AppealRequestRow> rows;
  for (const CAppealRecord& row : rows_) rows.push_back({row.fields, row.score, row.chinese});
  return rows;
}

void CFullReferDlg::OnCellChanged(wxGridEvent& event) {
  const int r = event.GetRow();
  if (r < 0 || r >= static_cast<int>(rows_.size())) return;
  CAppealRecord& row = rows_[static_cast<std::size_t>(r)];
  if (event.GetCol() == kChineseColumn) {
    row.chinese = !report_->GetCellValue(r, kChineseColumn).empty() && report_->GetCellValue(r, kChineseColumn) != "0";
    // With minimums of 20 and 120, unticking a row at 20 lifts it to 120; ticking it again leaves
    // 120, since an offer may exceed the minimum.
    if (!row.chinese && row.score < MinimumOf(false)) row.score = MinimumOf(false);
  } else if (event.GetCol() == kScoreColumn) {
    const std::optional<int> typed = ParseAppealScore(report_->GetCellValue(r, kScoreColumn).utf8_string());
    // Unreadable text counts as 0 and so ends at the minimum: with a minimum of 20, "abc" gives 20
    // and "50.9" gives 50.
    row.score = typed.value_or(0);
    if (row.score < MinimumOf(row.chinese)) row.score = MinimumOf(row.chinese);
  }
  // Written back so that the cell shows the score that will be sent, not what was typed. Setting a
  // value from code raises no change event, so the handler is not entered again.
  report_->SetCellValue(r, kScoreColumn, wxString::Format("%d", row.score));
}

void CFullReferDlg::OnCellClick(wxGridEvent& event) {
  if (event.GetCol() != kDeleteColumn || event.GetRow() >= static_cast<int>(rows_.size())) {
    // Other cells need the grid's own handling of the click, such as selecting and editing.
    event.Skip();
    return;
  }
  // Both removals belong together: with only one done, the later grid rows would stand for the
  // wrong entries of rows_.
  rows_.erase(rows_.begin() + event.GetRow());
  report_->DeleteRows(event.GetRow());
}

// Appends, so a note typed before stays and a second preset follows the first.
void CFullReferDlg::OnPreset(wxCommandEvent&) { notes_->AppendText(preset_->GetValue()); }

// The user can delete all rows, and the dialog can open without one; there is then nothing to
// submit.
void CFullReferDlg::OnUpdateOK(wxUpdateUIEvent& event) { event.Enable(!rows_.empty()); }

void CFullReferDlg::OnOK(wxCommandEvent&) {
  CatchAtSite(CATCH_SITE(this), [&] {
    // A cell still being edited has not reached rows_ yet. Saving it raises the change event, so
    // OnCellChanged corrects and stores the score before GetRows copies it.
    if (report_->IsCellEditControlEnabled()) report_->SaveEditControlValue();
    const std::vector<AppealRequestRow> rows = GetRows();
    const int sum = SumAppealScores(rows);
    // Points equal to the balance are enough: with 100 points, five rows at 20 pass and six (120)
    // do not.
    if (GetAppealDeal().GetBalance() < sum) {
      CAppealMsgDlg(this).ShowModal();
      return;
    }
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database) throw CComError(E_POINTER, "没有打开的数据库");
    std::string tid;
    ThrowIfFailed(database->GetNamedValue("TID", &tid), IUserTable::kIID);
    const wxDateTime date = deadline_->GetDate();
    // wxDateTime counts months from 0, the form text from 1.
    const std::string params =
        BuildFullReferRequest(notes_->GetValue().utf8_string(),
                              {date.GetYear(), static_cast<int>(date.GetMonth()) + 1, date.GetDay()}, tid, rows);
    // The wait box disables the dialog and enables it again when it closes,
    // whatever fails in between.
    CWaitBox wait(this, true, 0);
    wait.SetText("正在提交请求，请稍候……");
    // On failure the dialog stays open with its rows and notes, so the user can submit again. The
    // sum checked above is also what the balance is lowered by.
    if (SubmitAppealRequest(this, wait, database.Get(), params, sum, MB_ICONERROR)) EndModal(wxID_OK);
  });
}

CAppealMsgDlg::CAppealMsgDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, W("当前账户积分不足")) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  // The click handler keeps its own copy of the address because it runs long after this lambda has
  // returned. It does not skip the event, which keeps the control from launching the browser
  // itself.
  const auto link = [&](int id, const char* label, const char* key) {
    const std::string url = GetServiceAddress(key);
    auto* l = new wxHyperlinkCtrl(this, id, W(label), W(url));
    // Only a web address of the service is opened, through the opener that
    // refuses programs.
    l->Bind(wxEVT_HYPERLINK, [url](wxHyperlinkEvent&) { OpenExternal(url); });
    return l;
  };
  line->Add(new wxStaticText(this, wxID_ANY, W("当前账户积分不足，请")), 0, wxALIGN_CENTER_VERTICAL);
  line->Add(link(kBuyId, "购买", "Buy"), 0, wxALIGN_CENTER_VERTICAL);
  line->Add(new wxStaticText(this, wxID_ANY, W("《Folivex在线服务》积分卡或")), 0, wxALIGN_CENTER_VERTICAL);
  line->Add(link(kReChargeId, "充值", "ReCharge"), 0, wxALIGN_CENTER_VERTICAL);
  line->Add(new wxStaticText(this, wxID_ANY, W("后再求助。")), 0, wxALIGN_CENTER_VERTICAL);
  top->Add(line, 0, wxALL, 10);
  top->Add(new wxStaticText(this, wxID_ANY, W("联系电话：400-000-0000")), 0, wxLEFT | wxRIGHT, 10);
  auto* ok = new wxButton(this, wxID_OK, W("确定"));
  top->Add(ok, 0, wxALIGN_CENTER | wxALL, 10);
  SetSizerAndFit(top);
  CentreOnParent();
  // Return closes the notice: the focus starts on OK, not on a link, which
  // Return would open.
  ok->SetDefault();
  ok->SetFocus();
}

void RunFullReferDlg(wxWindow* parent, const std::vector<std::int32_t>& liids) {
  CatchAtSite(CATCH_SITE(parent), [&] {
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database) return;
    std::vector<CComPtr<ILIRecord>> records;
    for (std::int32_t liid : liids) {
      CComPtr<ILIRecord> record;
      ThrowIfFailed(database->GetRecord(liid, nullptr, &record), IUserTable::kIID);
      // An id for which the engine hands back no record is passed over.
      if (record) records.push_back(record);
    }
    CFullReferDlg dialog(records, nullptr);
    if (!dialog.OnInitDialog()) return;
    dialog.ShowModal();
  });
}
