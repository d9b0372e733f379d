#pragma once
// CLocalSearchDlg: the advanced local search ("本地高级检索"). A grid of
// conditions, an optional expression, years, flags, read states, class
// labels, a date range and a folder scope; "检索" finds the records, shows
// them in the literature list and selects the folder tree's last-search
// node. The dialog also saves a search as a strategy, calls one back from
// the search history, and runs saved strategies for the folder tree, which
// keeps a hidden instance for that.
//
// What a search means is decided by LocalSearchSql, the XML forms by
// SearchPolicyXml and SearchRecordXml, strategy rows by CSearchPolicies;
// this class moves values between them and its controls.

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "FolIO/ISearchHistory.h"
#include "FolIO/IUserTable.h"
#include "Folivex/tools/search/LocalSearchSql.h"
#include "Folivex/tools/search/LocalSearchTypes.h"
#include "Platform/MessageWindow.h"
#include "SRC/DomNode.h"

class CCheckComboBox;
class CDateBox;
class CWaitBox;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxGrid;
class wxGridEvent;
class wxListBox;
class wxRadioButton;
class wxSizer;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

class CLocalSearchDlg : public wxDialog {
 public:
  // Control ids of the dialog.
  static constexpr int kSearch = 1001, kClear = 1002, kEdit = 1003, kHistory = 1004, kDateKind = 1008,
                       kCurrentFolder = 1016, kAllRecords = 1018, kSelectedFolders = 1019, kRemoveFolder = 1020,
                       kAddFolder = 1021, kExpression = 1041, kYearFrom = 1042, kYearFromSpin = 1043,
                       kYearTo = 1044, kYearToSpin = 1045, kFullText = 1046, kAbstract = 1047, kFavourite = 1051,
                       kDateRange = 1052, kDateStart = 1053, kDateEnd = 1054, kDateTo = 1055, kPubYears = 1056,
                       kExpressionMode = 1058, kYearsTo = 1060, kClose = 1061, kFolderList = 1068,
                       kGrid = 1085, kReadStates = 1165, kAddPolicy = 1222, kPolicyName = 1223,
                       kPolicyNameLabel = 1224, kClassLabels = 1414, kNote = 1416;

  // With a strategy record the dialog edits that strategy (its reduced
  // layout); the record stays the caller's while the dialog uses it.
  explicit CLocalSearchDlg(wxWindow* parent, tagSearchPolicy* policy = nullptr);
  ~CLocalSearchDlg() override;

  // The folder tree's run of a saved strategy: set the record, then run.
  void SetStrategyRecord(tagSearchPolicy* policy) { policy_ = policy; }
  void RunSavedStrategy();

  // Builds the query from the controls, finds the ids behind the wait box
  // and asks the list to show them. False when it stopped (a message, a
  // failure).
  bool DoSearch();
  void OnSearch();
  LRESULT OnSearchCount(WPARAM count);
  void OnAddPolicy();
  void OnHistory();
  void OnClear();
  void OnAddFolder();
  void OnRemoveFolder();
  void AddHistoryEntry(int count, int firstYear, int lastYear);

  // The dialog's values as its controls hold them, and back.
  LocalSearchValues ReadValues() const;
  void PushValues(const LocalSearchValues& values);

  const std::string& GetSqlText() const { return sql_; }
  const std::vector<std::int32_t>& LastIds() const { return lastIds_; }
  wxGrid* Grid() const { return grid_; }
  HWND GetSafeHwnd() const { return messages_.GetSafeHwnd(); }

 private:
  void BuildControls();
  wxSizer* BuildScopeBox();
  void InitConditionGrid();
  void ResetConditionRows();
  void AppendGridRow(const SearchGridRow& row);
  void FillLists();
  void ApplyPolicyLayout();
  void UpdateEnabling();
  void OnGridClick(wxMouseEvent& event);
  void LoadHistoryEntry(ISearchSetting* entry);
  std::string GetFieldCaption(const std::string& name) const;
  void EndSearchDialog();
  void ShowAgain();
  SearchTreeNode SelectedTreeNode() const;

  tagSearchPolicy* policy_;
  // Once a strategy ran, the dialog keeps behaving as the strategy runner.
  bool strategyRun_ = false;
  // A history file that could not be written was said.
  bool historyFailureSaid_ = false;
  CComPtr<IUserTable> database_;
  std::unique_ptr<LocalSearchSql> builder_;
  CComPtr<ISearchHistory> history_;
  std::string sql_;
  std::vector<std::int32_t> lastIds_;
  std::vector<tagSearchCondition> conditions_;
  LocalSearchValues lastValues_;
  CDomNode treeNode_;
  std::unique_ptr<CWaitBox> wait_;
  Platform::MessageWindow messages_;

  wxGrid* grid_ = nullptr;
  wxCheckBox* expressionMode_ = nullptr;
  wxTextCtrl* expression_ = nullptr;
  wxButton* edit_ = nullptr;
  wxCheckBox* pubYears_ = nullptr;
  wxTextCtrl* yearFrom_ = nullptr;
  wxTextCtrl* yearTo_ = nullptr;
  wxSpinButton* yearFromSpin_ = nullptr;
  wxSpinButton* yearToSpin_ = nullptr;
  wxStaticText* yearsTo_ = nullptr;
  wxRadioButton* scope_[3] = {};
  wxListBox* folders_ = nullptr;
  wxButton* addFolder_ = nullptr;
  wxButton* removeFolder_ = nullptr;
  wxSizer* scopeBox_ = nullptr;
  wxCheckBox* fullText_ = nullptr;
  wxCheckBox* abstract_ = nullptr;
  wxCheckBox* note_ = nullptr;
  wxCheckBox* favourite_ = nullptr;
  CCheckComboBox* readStates_ = nullptr;
  CCheckComboBox* classLabels_ = nullptr;
  wxCheckBox* dateRange_ = nullptr;
  wxChoice* dateKind_ = nullptr;
  CDateBox* dateStart_ = nullptr;
  CDateBox* dateEnd_ = nullptr;
  wxStaticText* dateTo_ = nullptr;
  wxStaticText* nameLabel_ = nullptr;
  wxTextCtrl* name_ = nullptr;
  wxButton* addPolicy_ = nullptr;
  wxButton* historyButton_ = nullptr;
  wxButton* clear_ = nullptr;
  wxButton* search_ = nullptr;
  wxButton* close_ = nullptr;
};

// Main-frame command "高级检索": the modal dialog over the open database.
void RunAdvancedSearch(wxWindow* owner);
