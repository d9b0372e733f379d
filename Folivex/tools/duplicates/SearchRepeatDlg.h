#pragma once
// CSearchRepeatDlg: "查重/除重", where the user checks the fields that make
// records duplicates, picks the scope (the folder selected in the tree, the
// whole library, or chosen folders, each with the folders below it) and
// whether symbols and letter case count, then starts the search. The search
// runs on a worker behind the wait box, whose 取消 stops it; its groups go
// to a fresh result dialog as they are found, which shows the first ones
// while the search goes on. The dialog stays open for further searches
// until "取消".
//
// The field marks are stored at every start; the two flags never are.

#include "Folivex/tools/duplicates/RepeatGroup.h"
#include "Folivex/tools/duplicates/RepeatSearch.h"

#include <wx/dialog.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class wxCheckBox;
class wxCheckListBox;
class wxListBox;
class wxRadioButton;
class wxButton;
class CSearchRepeatResultDlg;
struct tagSearchRepeat;

class CSearchRepeatDlg : public wxDialog {
 public:
  static constexpr int kFieldListId = 1002;
  static constexpr int kCurrentFolderId = 1016;
  static constexpr int kWholeLibraryId = 1018;
  static constexpr int kChosenFoldersId = 1019;
  static constexpr int kFolderListId = 1003;
  static constexpr int kAddFolderId = 1021;
  static constexpr int kRemoveFolderId = 1020;
  static constexpr int kIgnoreSymbolsId = 1122;
  static constexpr int kIgnoreCaseId = 1203;

  enum Scope { kScopeCurrent = 0, kScopeAll = 1, kScopeChosen = 2 };

  explicit CSearchRepeatDlg(wxWindow* parent);

  void FillFieldList(const tagSearchRepeat& settings);
  // Adds a folder line (text: its path); what "添加" does once the chooser
  // answered.
  void AddFolderLine(std::int32_t folderId, const std::string& path);

  void OnBnClickedBtnAdd();
  void OnBnClickedBtnRemove();
  void OnScopeChosenFolders();
  void OnScopeCurrentOrAll();
  void OnBnClickedOk();

  // Runs the search over the folders of the text (empty: the whole
  // library), its groups going to `result` as they are found; false when
  // the engine failed (reported) or the user cancelled it.
  bool SearchRepeat(const std::string& folderIds, CSearchRepeatResultDlg& result);

  static std::string NormalizeIdList(std::string_view text) { return CRepeatSearch::NormalizeIdList(text); }
  static void RemoveSymbols(std::string& text) { CRepeatSearch::RemoveSymbols(text); }

 private:
  void OnInitDialog();
  // The folders the scope covers: "" the whole library, nullopt nothing
  // to search.
  std::optional<std::string> ScopeFolderIds();
  void EnableFolderList(bool enable);

  std::vector<RepeatField> fields_;
  std::vector<std::int32_t> folders_;
  std::vector<std::string> chosenFields_;
  int scope_ = kScopeCurrent;

  wxCheckListBox* fieldList_;
  wxRadioButton* current_;
  wxRadioButton* all_;
  wxRadioButton* chosen_;
  wxListBox* folderList_;
  wxButton* add_;
  wxButton* remove_;
  wxCheckBox* ignoreSymbols_;
  wxCheckBox* ignoreCase_;
};
