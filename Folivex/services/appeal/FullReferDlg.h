#pragma once
// CFullReferDlg ("全文求助"): full-text requests for records already in the
// library. One row per record (ten at most) with the points offered and
// whether a Chinese full text is wanted, a deadline and notes. The
// submission runs behind a wait box off the user-interface thread; the
// request rows are written here afterwards.
//
// CAppealMsgDlg ("当前账户积分不足"): the account's points do not cover a
// submission; links to buy a points card and to recharge.

#include <cstdint>
#include <vector>

#include <wx/dialog.h>

#include "FolIO/ILIRecord.h"
#include "Folivex/services/appeal/AppealRequest.h"
#include "Platform/ComPtr.h"

class CDateBox;
class wxComboBox;
class wxGrid;
class wxGridEvent;
class wxTextCtrl;

class CAppealRecord {
 public:
  CAppealRecord(CComPtr<ILIRecord> record, int minChinese, int minEnglish);
  AppealRecordFields fields;
  std::string preview;
  int score = 0;
  bool chinese = false;

 private:
  CComPtr<ILIRecord> record_;
};

class CFullReferDlg : public wxDialog {
 public:
  static constexpr int kReportId = 227;
  static constexpr int kDeadlineId = 1053;
  static constexpr int kNotesId = 1041;
  static constexpr int kPresetId = 1174;
  static constexpr std::size_t kMaxRows = 10;
  enum Column { kTitleColumn = 0, kScoreColumn = 1, kChineseColumn = 2, kDeleteColumn = 3 };

  CFullReferDlg(const std::vector<CComPtr<ILIRecord>>& records, wxWindow* parent);

  // Logs in when needed; false (the dialog is not to be shown) when the
  // login failed or the user gave no account.
  bool OnInitDialog();
  // The rows as the user left them.
  std::vector<AppealRequestRow> GetRows() const;
  wxGrid* GetReport() const { return report_; }

  void OnOK(wxCommandEvent& event);

 private:
  void Populate();
  void OnCellChanged(wxGridEvent& event);
  void OnCellClick(wxGridEvent& event);
  void OnPreset(wxCommandEvent& event);
  void OnUpdateOK(wxUpdateUIEvent& event);
  int MinimumOf(bool chinese) const;

  std::vector<CComPtr<ILIRecord>> records_;
  std::vector<CAppealRecord> rows_;
  wxGrid* report_ = nullptr;
  CDateBox* deadline_ = nullptr;
  wxTextCtrl* notes_ = nullptr;
  wxComboBox* preset_ = nullptr;
};

class CAppealMsgDlg : public wxDialog {
 public:
  static constexpr int kBuyId = 1207;
  static constexpr int kReChargeId = 1190;
  explicit CAppealMsgDlg(wxWindow* parent);
};

// The request dialog for the chosen records (LIIDs) of the current
// database, run modally.
void RunFullReferDlg(wxWindow* parent, const std::vector<std::int32_t>& liids);
