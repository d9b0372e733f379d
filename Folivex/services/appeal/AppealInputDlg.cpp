/*
 * Lets the user ask for the full text of papers, either through up to five PubMed ids or record
 * links, or through one typed form. The dialog first makes sure of the login, then settles the
 * folder that receives the records and hands it to both pages; its commit button calls the page in
 * front. A page checks its input, compares the score with the balance, stores the records in the
 * folder, builds the request and submits it, in that order. The dialog closes when the page
 * reports success and otherwise stays open. The chosen folder's id is kept in the database for the
 * next time.
 */
#include "Folivex/services/appeal/AppealInputDlg.h"
#include "SRC/WxText.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "FolIO/IImportManage.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/services/appeal/AppealDeal.h"
#include "Folivex/services/appeal/AppealRequest.h"
#include "Folivex/services/appeal/AppealWindows_p.h"
#include "Folivex/services/appeal/FullReferDlg.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Folivex/ui/controls/DateBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MessageWindow.h"
#include "Platform/Variant.h"
#include "SRC/CatchSite.h"

namespace {

constexpr const char* kCheckCaption = "数据校验";

void Warn(wxWindow* owner, const std::string& text, const std::string& caption = kCaptionError) {
  ShowMessageBox("", text, "", owner, caption, MB_OK | MB_ICONWARNING);
}
// Any answer but Yes counts as no, so closing the box some other way also stops.
bool AskGoOn(wxWindow* owner, const std::string& text) {
  return ShowMessageBox("", text, "", owner, kCaptionError, MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Replaces the first "%s" and copies the value in unread, so a link holding "%20" comes out
// unchanged, which a real printf format would not promise. The format must contain "%s": without
// it find gives npos and replace throws.
std::string Printf(const char* format, const std::string& value) {
  std::string text = format;
  text.replace(text.find("%s"), 2, value);
  return text;
}

// wxDateTime counts months from 0, AppealDate here from 1: March arrives as 2 and leaves as 3.
AppealDate DateOf(const wxDateTime& date) {
  return {date.GetYear(), static_cast<int>(date.GetMonth()) + 1, date.GetDay()};
}

std::string DatabaseTid(IUserTable* database) {
  std::string tid;
  ThrowIfFailed(database->GetNamedValue("TID", &tid), IUserTable::kIID);
  return tid;
}

// Throws instead of returning null, so callers use the result unchecked. They all run inside a
// CatchAtSite block, which a new caller needs as well.
CComPtr<IUserTable> CurrentDatabase() {
  CSysManager* manager = GetSysManager();
  CComPtr<IUserTable> database = manager ? manager->GetDatabase() : nullptr;
  if (!database) throw CComError(E_POINTER, "没有打开的数据库");
  return database;
}

// A score the page puts in is a proposal: typing replaces it ("50" typed
// into the proposed "50" made "5050"). The whole score is selected once the
// field has the focus, after a click has placed the caret.
void SelectAllOnFocus(wxTextCtrl* field) {
  field->Bind(wxEVT_SET_FOCUS, [field](wxFocusEvent& event) {
    // The native control must still see the focus event, or it would not handle the focus and
    // caret properly.
    event.Skip();
    // Puts the selection off until the pending events are handled; the focus may have moved on by
    // then, hence the second look at HasFocus.
    field->CallAfter([field] {
      if (field->HasFocus()) field->SelectAll();
    });
  });
}

// These two texts go into the notes; they are separate from the button labels, which write PDF in
// capitals.
constexpr const char* kPdfOnly = "只要pdf格式的全文";
constexpr const char* kEnglishOnly = "只要英文语言的全文";

}  // namespace

// --- quick page ------------------------------------------------------------

CAppealInputFastDlg::CAppealInputFastDlg(wxWindow* parent, CComPtr<ILIFolder> folder)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(560, 366)), folder_(std::move(folder)) {
  // The controls stand at fixed positions without a sizer, so the panel has to state its size for
  // the dialog's fit. The lowest help text ends at 336 + 24 = 360, just inside the 366.
  SetMinSize(wxSize(560, 366));
  new wxStaticText(this, wxID_ANY, W("全文类型："), wxPoint(10, 12));
  englishButton_ = new wxRadioButton(this, kEnglishId, W("英文全文"), wxPoint(100, 10), wxDefaultSize, wxRB_GROUP);
  chineseButton_ = new wxRadioButton(this, kChineseId, W("中文全文"), wxPoint(200, 10));
  for (std::size_t i = 0; i < kAppealFastRows; ++i) {
    // Rows lie 32 pixels apart, at 44, 76, 108, 140 and 172, which leaves the hints at 212 free. A
    // further row would need the hints and help texts moved down.
    const int y = 44 + static_cast<int>(i) * 32;
    // Both labels share one place and SetEnglish shows one of them. Their ids run 1247 to 1251 and
    // 1242 to 1246; a sixth row would give a link label the id 1247, already taken by the first
    // PMID label.
    pmidLabels_[i] = new wxStaticText(this, 1247 + static_cast<int>(i), W("PMID："), wxPoint(10, y + 4));
    linkLabels_[i] = new wxStaticText(this, 1242 + static_cast<int>(i), W("文献链接："), wxPoint(10, y + 4));
    entries_[i] = new wxTextCtrl(this, kEntryIds[i], wxString(), wxPoint(110, y), wxSize(120, -1));
    entries_[i]->SetMaxLength(kMaxAppealLinkLength);
    scoreLabels_[i] = new wxStaticText(this, wxID_ANY, W("分值："), wxPoint(300, y + 4));
    scores_[i] = new wxTextCtrl(this, kScoreIds[i], wxString(), wxPoint(340, y), wxSize(60, -1), 0,
                                wxTextValidator(wxFILTER_DIGITS));
    // Nine digits reach 999999999 at most, so a single score still fits a 32-bit int.
    scores_[i]->SetMaxLength(9);
    entries_[i]->Bind(wxEVT_TEXT, [this, i](wxCommandEvent&) { OnEntryChanged(i); });
    SelectAllOnFocus(scores_[i]);
  }
  englishHint_ = new wxStaticText(this, kEnglishHintId,
                                  W("提示：1.单次提交数量不能超过5篇;\n         2.英文求助单次分值不能低于50;"),
                                  wxPoint(10, 212));
  chineseHint_ = new wxStaticText(this, kChineseHintId,
                                  W("提示：1.单次提交数量不能超过5篇;\n         2.中文求助单次分值不能低于20;"),
                                  wxPoint(10, 212));
  // The examples are built from the configured hosts, the same settings ImportRecords matches
  // links against, so a changed host shows up in the help as well.
  const AppealSiteHosts hosts = AppealSiteHosts::Read();
  const std::string help[3] = {
      "输入相关数据库中的链接，目前支持CNKI、万方、Perioscan。示例： \n\t\tCNKI：http://" + hosts.cnki +
          "/KCMS/detail/detail.aspx?DbCode=CJFQ&dbname=CJFD0608&filename=QLZL200712002",
      "万方：http://" + hosts.wanfang + "/Periodical_fsmyxzz201203027.aspx",
      "Perioscan：http://" + hosts.perioscan + "/QK/89516X/201221/42751451.html"};
  const int helpTop[3] = {250, 310, 336};
  const int helpHeight[3] = {58, 24, 24};
  for (int i = 0; i < 3; ++i)
    help_[i] = new wxTextCtrl(this, kHelpIds[i], W(help[i]), wxPoint(10, helpTop[i]), wxSize(540, helpHeight[i]),
                              wxTE_READONLY | wxTE_MULTILINE | wxBORDER_NONE);
  englishButton_->SetValue(true);
  english_ = false;  // so that the first SetEnglish lays the page out
  SetEnglish(true);
  englishButton_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetEnglish(true); });
  chineseButton_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetEnglish(false); });
}

// Switching the language empties the rows, as an id means nothing on the link page and the
// reverse. The early return keeps what was typed when the language is already the chosen one.
void CAppealInputFastDlg::SetEnglish(bool english) {
  if (english == english_) return;
  english_ = english;
  englishButton_->SetValue(english);
  chineseButton_->SetValue(!english);
  for (std::size_t i = 0; i < kAppealFastRows; ++i) {
    const int y = entries_[i]->GetPosition().y;
    pmidLabels_[i]->Show(english);
    linkLabels_[i]->Show(!english);
    // PubMed ids are numbers; links are any text.
    entries_[i]->SetValidator(english ? wxTextValidator(wxFILTER_DIGITS) : wxTextValidator(wxFILTER_NONE));
    // A link gets twice the width of an id, and the score moves right to make room: 110 + 120 =
    // 230 stays clear of the label at 300, 100 + 240 = 340 of the label at 350.
    entries_[i]->SetSize(english ? 110 : 100, y, english ? 120 : 240, -1);
    // SetValue, unlike ChangeValue, sends a text event. For a filled row this runs OnEntryChanged,
    // which empties the score too, so no English 50 is left standing on the Chinese page.
    entries_[i]->SetValue(wxString());
    scoreLabels_[i]->Move(english ? 300 : 350, scoreLabels_[i]->GetPosition().y);
    scores_[i]->Move(english ? 340 : 390, y);
  }
  englishHint_->Show(english);
  chineseHint_->Show(!english);
  for (wxTextCtrl* help : help_) help->Show(!english);
}

// Keeps a row's score in step with its entry: an emptied entry clears the score, a first character
// proposes the minimum, and a score already there is left alone. The literals repeat
// kMinEnglishAppealScore and kMinChineseAppealScore and must change with them.
void CAppealInputFastDlg::OnEntryChanged(std::size_t row) {
  if (entries_[row]->GetValue().empty())
    scores_[row]->ChangeValue(wxString());
  else if (scores_[row]->GetValue().empty())
    scores_[row]->ChangeValue(english_ ? "50" : "20");
}

// On success the entries are left in checked_, which CommitAppeal and ImportRecords read, so this
// has to run before them. On an error checked_ keeps its former content.
bool CAppealInputFastDlg::CheckInput() {
  std::array<AppealFastRow, kAppealFastRows> rows;
  for (std::size_t i = 0; i < kAppealFastRows; ++i)
    rows[i] = {Utf8(entries_[i]->GetValue()), Utf8(scores_[i]->GetValue())};
  // A link is taken as typed but for blanks around it.
  for (AppealFastRow& row : rows) row.entry = Utf8(W(row.entry).Trim(true).Trim(false));
  auto result = CheckAppealFastRows(english_, rows);
  if (auto* error = std::get_if<AppealInputError>(&result)) {
    // The focus is set after the box has closed; going to a score field also selects its text
    // through SelectAllOnFocus.
    Warn(this, error->message, kCheckCaption);
    (error->onEntry ? entries_ : scores_)[error->row]->SetFocus();
    return false;
  }
  checked_ = std::get<AppealFastEntries>(std::move(result));
  return true;
}

// Appends pairs of stored record id and score to records. False means that the submission ends and
// the user has already been told or has chosen to stop. True can still leave records empty, for
// instance when every link was skipped, so the caller has to test for that.
bool CAppealInputFastDlg::ImportRecords(CWaitBox& wait, std::vector<std::pair<std::int32_t, int>>& records) {
  const CComPtr<IUserTable> database = CurrentDatabase();
  IImportManage* manage = GetSysManager()->m_pImportManage.Get();
  if (english_) {
    std::string ids;
    // Joins the ids with commas for one common import. The map orders them as text, so 9 and 10
    // become "10,9".
    for (const auto& [id, score] : checked_.scores) ids += (ids.empty() ? "" : ",") + id;
    wait.SetText("正在从Pubmed网站获取题录信息，请稍候……");
    wait.Show();
    const AppealImport imported = ImportAppealRecords(manage, database.Get(), folder_.Get(), AppealSource::PubMed, ids);
    if (FAILED(imported.hr)) {
      // The wait box is hidden ahead of every message box in this method, so that it does not
      // stand beside a question; the next round shows it again.
      wait.Hide();
      Warn(this, imported.errorText.empty() ? "从Pubmed获取文献信息失败。" : imported.errorText);
      return false;
    }
    // Each stored record is asked for with the score of its PubMed id; one
    // whose id was not asked for (the site answered another) stays in the
    // folder without a request.
    for (std::int32_t liid : imported.liids) {
      CComPtr<ILIRecord> record;
      // A record that cannot be read is passed over here, while CommitAppeal treats a failing read
      // as an error and throws.
      if (database->GetRecord(liid, nullptr, &record) != S_OK || !record) continue;
      const auto found = checked_.scores.find(ReadAppealRecordFields(record.Get()).accessNum);
      if (found != checked_.scores.end()) records.emplace_back(liid, found->second);
    }
    return true;
  }
  const AppealSiteHosts hosts = AppealSiteHosts::Read();
  // With a single link there is nothing to go on with, so a problem ends in a plain warning
  // instead of a question.
  const bool single = checked_.scores.size() == 1;
  for (const auto& [link, score] : checked_.scores) {
    const std::optional<AppealSource> site = SiteOfAppealLink(link, hosts);
    if (!site) {
      wait.Hide();
      if (single) {
        Warn(this, Printf("%s是目前不支持的文献链接。", link));
        return false;
      }
      // Answering no gives up the whole submission, not just this link. Records imported for
      // earlier links are not removed from the folder here.
      if (!AskGoOn(this, Printf("%s是目前不支持的文献链接，还要继续求助其他链接吗?", link))) return false;
      continue;
    }
    wait.SetText(Printf("正在从%s网站获取题录信息，请稍候……", InfoOfAppealSource(*site).siteName));
    wait.Show();
    const AppealImport imported = ImportAppealRecords(manage, database.Get(), folder_.Get(), *site, link);
    // A failure that brings its own text ends the run at once, even with links left. One without
    // text falls through to the next test, where it is handled like an import that stored nothing.
    if (FAILED(imported.hr) && !imported.errorText.empty()) {
      wait.Hide();
      Warn(this, imported.errorText);
      return false;
    }
    if (FAILED(imported.hr) || imported.liids.empty()) {
      wait.Hide();
      if (single) {
        Warn(this, Printf("从%s获取文献信息失败。", link));
        return false;
      }
      if (!AskGoOn(this, Printf("从%s获取文献信息失败，还要继续求助其他链接吗?", link))) return false;
      continue;
    }
    // Every record a link produced carries the link's full score: a link scored 20 that stored 12
    // and 13 adds (12, 20) and (13, 20).
    for (std::int32_t liid : imported.liids) records.emplace_back(liid, score);
  }
  return true;
}

// The result decides whether the dialog closes, so each way out before the submission returns
// false.
bool CAppealInputFastDlg::CommitAppeal() {
  return CatchAtSite(CATCH_SITE(this), [&] {
    if (!CheckInput()) return false;
    // Tested before the import, so that a balance that is too small leaves no new records behind.
    // A balance equal to the total is enough: 150 passes for a total of 150.
    if (GetAppealDeal().GetBalance() < checked_.total) {
      CAppealMsgDlg(this).ShowModal();
      return false;
    }
    if (!folder_) return false;
    CWaitBox wait(this, true, 0);
    std::vector<std::pair<std::int32_t, int>> records;
    if (!ImportRecords(wait, records)) return false;
    if (records.empty()) {
      wait.Hide();
      Warn(this, "未能从相关网站获取文献信息，全文求助请求终止。");
      return false;
    }
    wait.SetText("保存成功" + std::to_string(records.size()) + "条题录信息，正在准备全文求助数据，请稍候……");
    const CComPtr<IUserTable> database = CurrentDatabase();
    std::vector<AppealRequestRow> rows;
    // The records are read back from the database, so the request carries the fields as stored and
    // not the typed ids or links.
    for (const auto& [liid, score] : records) {
      CComPtr<ILIRecord> record;
      ThrowIfFailed(database->GetRecord(liid, nullptr, &record), IUserTable::kIID);
      if (record) rows.push_back({ReadAppealRecordFields(record.Get()), score, !english_});
    }
    // This page offers no date; the request runs for seven days from today, so one made on 10
    // March ends on 17 March.
    const std::string params = BuildFullReferRequest(
        "", DateOf(wxDateTime::Today() + wxDateSpan::Days(7)), DatabaseTid(database.Get()), rows);
    wait.SetText("正在提交全文求助请求，请稍候……");
    // The total comes from the rows and not from checked_.total, since skipped links and unmatched
    // PubMed ids leave fewer rows than entries.
    return SubmitAppealRequest(this, wait, database.Get(), params, SumAppealScores(rows), MB_ICONWARNING);
  }, false);
}

// --- standard page ---------------------------------------------------------

CAppealInputStandardDlg::CAppealInputStandardDlg(wxWindow* parent, CComPtr<ILIFolder> folder)
    : wxPanel(parent, wxID_ANY), folder_(std::move(folder)) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* kind = new wxBoxSizer(wxHORIZONTAL);
  kind->Add(new wxStaticText(this, wxID_ANY, W("全文类型：")), 0, wxALIGN_CENTER_VERTICAL);
  englishButton_ = new wxRadioButton(this, kEnglishId, W("英文全文"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  chineseButton_ = new wxRadioButton(this, kChineseId, W("中文全文"));
  kind->Add(englishButton_, 0, wxLEFT, 8);
  kind->Add(chineseButton_, 0, wxLEFT, 8);
  top->Add(kind, 0, wxALL, 6);

  // Four columns hold two pairs of label and field per line; columns 1 and 3, the fields, take the
  // spare width.
  auto* grid = new wxFlexGridSizer(4, wxSize(6, 4));
  grid->AddGrowableCol(1);
  grid->AddGrowableCol(3);
  // Adds a label and its field as the next two cells, so the order of the calls is the layout. It
  // returns the field for settings of its own.
  const auto field = [&](int id, const char* label, int span = 1) {
    grid->Add(new wxStaticText(this, wxID_ANY, W(label)), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    auto* text = new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxSize(span == 1 ? 160 : 420, -1));
    text->SetMaxLength(kMaxAppealFieldLength);
    grid->Add(text, 1, wxEXPAND);
    return text;
  };
  field(kScoreId, "*分值：")->SetValidator(wxTextValidator(wxFILTER_DIGITS));
  Field(kScoreId)->SetMaxLength(9);
  SelectAllOnFocus(Field(kScoreId));
  minimumHint_ = new wxStaticText(this, kMinimumHintId, W("不能低于50分"));
  grid->Add(minimumHint_, 0, wxALIGN_CENTER_VERTICAL);
  // Fills the fourth cell after the score's label, field and hint, so that the journal starts a
  // new line. Without it every later label would slip by one column.
  grid->AddSpacer(0);
  field(kJournalId, "*期刊名称：");
  field(kYearId, "*出版年：");
  field(kVolumeId, "卷：");
  field(kIssueId, "期：");
  field(kPagesId, "页码：");
  field(kPmidId, "PMID：")->SetValidator(wxTextValidator(wxFILTER_DIGITS));
  // Replaces the general limit of 1000 that the lambda has just set, so it must come after the
  // field call.
  Field(kPmidId)->SetMaxLength(kMaxPubMedIdLength);
  top->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

  auto* wide = new wxFlexGridSizer(2, wxSize(6, 4));
  wide->AddGrowableCol(1);
  const auto wideField = [&](int id, const char* label) {
    wide->Add(new wxStaticText(this, wxID_ANY, W(label)), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    auto* text = new wxTextCtrl(this, id);
    text->SetMaxLength(kMaxAppealFieldLength);
    wide->Add(text, 1, wxEXPAND);
  };
  wideField(kTitleId, "*标题：");
  wideField(kAuthorsId, "作者：");
  wideField(kLinkId, "全文链接：");
  wide->Add(new wxStaticText(this, wxID_ANY, W("求助有效期：")), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
  auto* deadline = new wxBoxSizer(wxHORIZONTAL);
  deadline_ = new CDateBox(this, kDeadlineId);
  const wxDateTime today = wxDateTime::Today();
  // Tomorrow is the earliest date and the seventh day the latest, which is also proposed: on 10
  // March the range is 11 to 17 March.
  deadline_->SetDateRange(today + wxDateSpan::Day(), today + wxDateSpan::Days(7));
  deadline_->SetDate(today + wxDateSpan::Days(7));
  deadline->Add(deadline_);
  deadline->Add(new wxStaticText(this, wxID_ANY, W("（求助有效期最多7天）")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  wide->Add(deadline);
  wideField(kNotesId, "求助附言：");
  // Fills the label column, so that the phrase buttons stand under the notes field.
  wide->AddSpacer(0);
  auto* phrases = new wxBoxSizer(wxHORIZONTAL);
  phrases->Add(new wxButton(this, kPdfOnlyId, W("只要PDF格式的全文")));
  phrases->Add(new wxButton(this, kEnglishOnlyId, W("只要英文语言的全文")), 0, wxLEFT, 6);
  wide->Add(phrases);
  top->Add(wide, 0, wxEXPAND | wxALL, 6);
  SetSizer(top);

  // The page is built in its English state without a call of SetEnglish, so english_ has to start
  // as true; otherwise the first click on a language would be taken for no change.
  englishButton_->SetValue(true);
  Field(kScoreId)->ChangeValue("50");
  englishButton_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetEnglish(true); });
  chineseButton_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetEnglish(false); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AppendNote(kPdfOnly); }, kPdfOnlyId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AppendNote(kEnglishOnly); }, kEnglishOnlyId);
}

// The cast is unchecked and the callers use the result at once, so the id must be that of a text
// field already created on this page.
wxTextCtrl* CAppealInputStandardDlg::Field(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }

void CAppealInputStandardDlg::SetEnglish(bool english) {
  if (english == english_) return;
  english_ = english;
  englishButton_->SetValue(english);
  chineseButton_->SetValue(!english);
  wxTextCtrl* score = Field(kScoreId);
  const wxString typed = score->GetValue();
  // Replaces the score when it is empty or still the other language's proposal: going to Chinese
  // turns "50" into "20", but a typed "80" stays.
  if (typed.empty() || typed == (english ? "20" : "50")) score->ChangeValue(english ? "50" : "20");
  minimumHint_->SetLabel(W(english ? "不能低于50分" : "不能低于20分"));
  FindWindow(kEnglishOnlyId)->Enable(english);
  Field(kPmidId)->Enable(english);
  // A disabled field would otherwise go on showing an id that GetForm leaves out of a Chinese
  // request.
  if (!english) Field(kPmidId)->ChangeValue(wxString());
}

// The fullwidth comma goes in between only when there is text before it. Clicking twice adds the
// phrase twice.
void CAppealInputStandardDlg::AppendNote(const char* phrase) {
  wxTextCtrl* notes = Field(kNotesId);
  notes->ChangeValue(notes->GetValue() + (notes->GetValue().empty() ? wxString() : W("，")) + W(phrase));
}

AppealStandardForm CAppealInputStandardDlg::GetForm() const {
  const auto text = [this](int id) { return Utf8(Field(id)->GetValue().Trim(true).Trim(false)); };
  // Filled by position, so the order must be that of AppealStandardForm's members. Nearly all are
  // strings, and two swapped ones would still compile. The notes are taken untrimmed, unlike the
  // other fields.
  return {english_,        text(kScoreId), text(kJournalId), text(kYearId),    text(kVolumeId), text(kIssueId),
          text(kPagesId),  text(kTitleId), english_ ? text(kPmidId) : std::string(), text(kAuthorsId),
          Utf8(Field(kNotesId)->GetValue())};
}

bool CAppealInputStandardDlg::CheckInput() {
  if (const std::optional<AppealFormError> error = CheckAppealStandardForm(GetForm())) {
    Warn(this, error->message, kCheckCaption);
    // The check names the field by its control id, which ties the ids it returns to those given to
    // this page's controls.
    if (wxWindow* field = FindWindow(error->control)) field->SetFocus();
    return false;
  }
  return true;
}

// Stores the record before the request is submitted, so a submission that fails leaves the record
// in the folder. The steps before NewRecord store nothing.
bool CAppealInputStandardDlg::CommitAppeal() {
  return CatchAtSite(CATCH_SITE(this), [&] {
    if (!CheckInput()) return false;
    const AppealStandardForm form = GetForm();
    const int score = ParseAppealScore(form.score).value_or(0);
    if (score > GetAppealDeal().GetBalance()) {
      CAppealMsgDlg(this).ShowModal();
      return false;
    }
    if (!folder_) return false;
    const CComPtr<IUserTable> database = CurrentDatabase();
    CComPtr<ILIRecord> record;
    ThrowIfFailed(folder_->NewRecord(&record), ILIFolder::kIID);
    // Pairs a record field's number with the form text to put there; empty texts are written too.
    // The pointers refer into form, which outlives the loop.
    const std::pair<std::int32_t, const std::string*> fields[] = {
        {23, &form.journal}, {27, &form.year},  {29, &form.volume},  {30, &form.issue},
        {31, &form.pages},   {7, &form.title},  {16, &form.authors}, {51, &form.pmid}};
    for (const auto& [field, text] : fields)
      ThrowIfFailed(record->PutField(Variant(field), Variant(*text)), ILIRecord::kIID);
    ThrowIfFailed(record->Save(), ILIRecord::kIID);
    // The request carries the form as typed.
    Variant liid;
    // Field 0 is read after Save and becomes the request's record id; a value that is no integer
    // counts as 0.
    ThrowIfFailed(record->GetField(Variant(0), &liid), ILIRecord::kIID);
    AppealRequestRow row;
    // Again by position, but in another order than the form: the title and authors come before the
    // journal.
    row.fields = {static_cast<std::int32_t>(IntegerOfVariant(liid).value_or(0)),
                  form.title, form.authors, form.journal, form.year, form.volume, form.issue, form.pages, form.pmid};
    row.score = score;
    row.chinese = !english_;
    const std::string params =
        BuildStandardRequest(row, DatabaseTid(database.Get()), form.notes, DateOf(deadline_->GetDate()));
    CWaitBox wait(this, true, 0);
    wait.SetText("正在提交请求，请稍候……");
    return SubmitAppealRequest(this, wait, database.Get(), params, score, MB_ICONWARNING);
  }, false);
}

// --- the dialog ------------------------------------------------------------

CAppealInputDlg::CAppealInputDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, W("录入求助信息"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {}

// Called by RunAppealInputDlg before ShowModal. The controls are created here and not in the
// constructor because the login or the folder can fail, and false then tells the caller not to
// show the dialog.
bool CAppealInputDlg::OnInitDialog() {
  return CatchAtSite(CATCH_SITE(this), [&] {
    // Has to come first, as the title below shows the account and its balance.
    if (!EnsureAppealLogin(GetParent() ? GetParent() : this)) return false;
    SetTitle(GetTitle() + W("---当前账户[" + GetAppealDeal().GetLoginUserId() + "]余额：" +
                            std::to_string(GetAppealDeal().GetBalance())));
    const CComPtr<IUserTable> database = CurrentDatabase();
    std::string value;
    database->GetNamedValue(kFolderKey, &value);
    // A remembered folder deleted since, or a value that names none, gives
    // way to folder 2: the dialog would never open again otherwise.
    const std::vector<std::int32_t> ids = ParseRecordIds(value);
    // Exactly one id is accepted: "12" opens folder 12, while "12,13" goes on to the fallback.
    if (ids.size() != 1 || database->GetFolder(ids[0], &folder_) != S_OK || !folder_) {
      folder_ = nullptr;
      if (database->GetFolder(2, &folder_) != S_OK || !folder_) return false;
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    tabs_ = new wxNotebook(this, kTabsId);
    fast_ = new CAppealInputFastDlg(tabs_, folder_);
    standard_ = new CAppealInputStandardDlg(tabs_, folder_);
    // The page order matters: OnCommit takes index 0 for the quick page.
    tabs_->AddPage(fast_, W("快速求助"));
    tabs_->AddPage(standard_, W("标准求助"));
    top->Add(tabs_, 1, wxEXPAND | wxALL, 6);
    auto* folderLine = new wxBoxSizer(wxHORIZONTAL);
    folderLine->Add(new wxStaticText(this, wxID_ANY, W("题录保存目录：")), 0, wxALIGN_CENTER_VERTICAL);
    // wxHyperlinkCtrl does not accept an empty label together with an empty address, hence the
    // blank; ShowFolder puts in the path.
    folderLink_ = new wxHyperlinkCtrl(this, kFolderLinkId, " ", wxString(), wxDefaultPosition, wxDefaultSize,
                                      wxHL_ALIGN_LEFT | wxNO_BORDER);
    const wxColour blue(0, 0, 255);
    folderLink_->SetNormalColour(blue);
    folderLink_->SetHoverColour(blue);
    folderLink_->SetVisitedColour(blue);
    folderLink_->SetCursor(wxCursor(wxCURSOR_ARROW));
    // The path is only shown; a click opens nothing.
    folderLink_->Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent&) {});
    folderLine->Add(folderLink_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    folderLine->Add(new wxButton(this, kSelectFolderId, W("设置...")), 0, wxLEFT, 6);
    top->Add(folderLine, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kCommitId, W("提交")), 0, wxALL, 4);
    // wxID_CANCEL needs no handler, since wxDialog closes itself on it.
    buttons->Add(new wxButton(this, wxID_CANCEL, W("取消")), 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(top);
    // Comes after the fit, so a long path does not widen the dialog; Layout arranges the controls
    // within the size already set.
    ShowFolder();
    Bind(wxEVT_BUTTON, &CAppealInputDlg::OnCommit, this, kCommitId);
    Bind(wxEVT_BUTTON, &CAppealInputDlg::OnBnClickedBtnSelectFolder, this, kSelectFolderId);
    CentreOnParent();
    return true;
  }, false);
}

void CAppealInputDlg::ShowFolder() {
  std::string path;
  if (folder_) folder_->GetPath(&path);
  folderLink_->SetLabel(W(path));
  Layout();
}

void CAppealInputDlg::OnBnClickedBtnSelectFolder(wxCommandEvent&) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = CurrentDatabase();
    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser), IFolderChooser::kIID);
    ThrowIfFailed(chooser->SetDatabase(database.Get()), IFolderChooser::kIID);
    ThrowIfFailed(chooser->SetSelectedFolder(folder_.Get()), IFolderChooser::kIID);
    // Any result but S_OK leaves the folder, the pages and the remembered id as they were.
    if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(this)) != S_OK) return;
    CComPtr<ILIFolder> chosen;
    ThrowIfFailed(chooser->GetSelectedFolder(&chosen), IFolderChooser::kIID);
    if (!chosen) return;
    folder_ = chosen;
    // Each page holds its own pointer to the folder, so both must be told or they would go on
    // storing into the old one.
    fast_->SetFolder(folder_);
    standard_->SetFolder(folder_);
    ShowFolder();
    std::int32_t id = 0;
    ThrowIfFailed(folder_->GetId(&id), ILIFolder::kIID);
    // Saved last: if this throws, the new folder is already in use for this dialog and is merely
    // not remembered. The number is written as decimal text, which OnInitDialog reads back with
    // ParseRecordIds.
    ThrowIfFailed(database->SetNamedValue(kFolderKey, std::to_string(id)), IUserTable::kIID);
  });
}

void CAppealInputDlg::OnCommit(wxCommandEvent&) {
  const bool done = tabs_->GetSelection() == 0 ? fast_->CommitAppeal() : standard_->CommitAppeal();
  if (done) EndModal(wxID_OK);
}

void RunAppealInputDlg(wxWindow* parent) {
  CatchAtSite(CATCH_SITE(parent), [&] {
    CAppealInputDlg dialog(parent);
    // The dialog's members are filled by OnInitDialog, so showing it after a false would run on
    // controls that may not exist.
    if (!dialog.OnInitDialog()) return;
    dialog.ShowModal();
  });
}
