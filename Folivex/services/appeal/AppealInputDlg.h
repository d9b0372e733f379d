#pragma once
// CAppealInputDlg ("录入求助信息", 手工填写 of the request list): full-text
// requests for literature that is not in the library yet. Its quick page
// (CAppealInputFastDlg) takes up to five PubMed ids or record links of the
// three Chinese sites, which the sites' search plug-ins store as records;
// its standard page (CAppealInputStandardDlg) takes one record typed in by
// hand. The records go into the target folder (remembered per database as
// IMPORTPATH_APPEAL), then one request per record is submitted.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "FolIO/ILIFolder.h"
#include "Folivex/services/appeal/AppealInput.h"
#include "Platform/ComPtr.h"

class CDateBox;
class CWaitBox;
class wxHyperlinkCtrl;
class wxNotebook;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CAppealInputFastDlg : public wxPanel {
 public:
  static constexpr int kEnglishId = 1123;
  static constexpr int kChineseId = 1124;
  static constexpr int kEntryIds[kAppealFastRows] = {1239, 1049, 1050, 1051, 1052};
  static constexpr int kScoreIds[kAppealFastRows] = {1240, 1042, 1043, 1044, 1045};
  static constexpr int kEnglishHintId = 1241;
  static constexpr int kChineseHintId = 1257;
  static constexpr int kHelpIds[3] = {1260, 1261, 1262};

  CAppealInputFastDlg(wxWindow* parent, CComPtr<ILIFolder> folder);

  void SetFolder(CComPtr<ILIFolder> folder) { folder_ = std::move(folder); }
  // The PubMed ids (true) or the record links.
  void SetEnglish(bool english);
  bool IsEnglish() const { return english_; }

  // False after telling the user what is wrong, with the focus on the row.
  bool CheckInput();
  bool CommitAppeal();

 private:
  void OnEntryChanged(std::size_t row);
  wxTextCtrl* Entry(std::size_t row) const { return entries_[row]; }
  // Stores the records of the entries; false after telling why. The ids
  // with the score of each.
  bool ImportRecords(CWaitBox& wait, std::vector<std::pair<std::int32_t, int>>& records);

  CComPtr<ILIFolder> folder_;
  bool english_ = true;
  AppealFastEntries checked_;
  std::array<wxTextCtrl*, kAppealFastRows> entries_{};
  std::array<wxTextCtrl*, kAppealFastRows> scores_{};
  std::array<wxStaticText*, kAppealFastRows> pmidLabels_{};
  std::array<wxStaticText*, kAppealFastRows> linkLabels_{};
  std::array<wxStaticText*, kAppealFastRows> scoreLabels_{};
  wxStaticText* englishHint_ = nullptr;
  wxStaticText* chineseHint_ = nullptr;
  std::array<wxTextCtrl*, 3> help_{};
  wxRadioButton* englishButton_ = nullptr;
  wxRadioButton* chineseButton_ = nullptr;
};

class CAppealInputStandardDlg : public wxPanel {
 public:
  static constexpr int kEnglishId = 1123;
  static constexpr int kChineseId = 1124;
  static constexpr int kScoreId = 1259;
  static constexpr int kMinimumHintId = 1238;
  static constexpr int kJournalId = 1042;
  static constexpr int kYearId = 1043;
  static constexpr int kVolumeId = 1044;
  static constexpr int kIssueId = 1045;
  static constexpr int kPagesId = 1046;
  static constexpr int kTitleId = 1047;
  static constexpr int kPmidId = 1048;
  static constexpr int kAuthorsId = 1049;
  static constexpr int kLinkId = 1050;
  static constexpr int kNotesId = 1051;
  static constexpr int kDeadlineId = 1053;
  static constexpr int kPdfOnlyId = 1257;
  static constexpr int kEnglishOnlyId = 1258;

  CAppealInputStandardDlg(wxWindow* parent, CComPtr<ILIFolder> folder);

  void SetFolder(CComPtr<ILIFolder> folder) { folder_ = std::move(folder); }
  void SetEnglish(bool english);
  bool IsEnglish() const { return english_; }
  AppealStandardForm GetForm() const;

  bool CheckInput();
  bool CommitAppeal();

 private:
  wxTextCtrl* Field(int id) const;
  void AppendNote(const char* phrase);

  CComPtr<ILIFolder> folder_;
  bool english_ = true;
  CDateBox* deadline_ = nullptr;
  wxStaticText* minimumHint_ = nullptr;
  wxRadioButton* englishButton_ = nullptr;
  wxRadioButton* chineseButton_ = nullptr;
};

class CAppealInputDlg : public wxDialog {
 public:
  static constexpr int kTabsId = 1079;
  static constexpr int kFolderLinkId = 1409;
  static constexpr int kCommitId = 1022;
  static constexpr int kSelectFolderId = 1024;
  static constexpr const char* kFolderKey = "IMPORTPATH_APPEAL";

  explicit CAppealInputDlg(wxWindow* parent);

  // Logs in when needed and finds the target folder; false when the dialog
  // is not to be shown (already told).
  bool OnInitDialog();

  wxNotebook* GetTabs() const { return tabs_; }
  CAppealInputFastDlg* GetFastPage() const { return fast_; }
  CAppealInputStandardDlg* GetStandardPage() const { return standard_; }
  CComPtr<ILIFolder> GetFolder() const { return folder_; }

  void OnCommit(wxCommandEvent& event);
  void OnBnClickedBtnSelectFolder(wxCommandEvent& event);

 private:
  void ShowFolder();

  CComPtr<ILIFolder> folder_;
  wxNotebook* tabs_ = nullptr;
  wxHyperlinkCtrl* folderLink_ = nullptr;
  CAppealInputFastDlg* fast_ = nullptr;
  CAppealInputStandardDlg* standard_ = nullptr;
};

// The dialog, run modally over `parent`.
void RunAppealInputDlg(wxWindow* parent);
