/*
 * Keeps the words in the list box itself and the use flag in a separate integer, so the two are
 * read back differently: GetWords reflects each change at once, GetUseFilter only after
 * TakeControls.
 */
#pragma once
// CAnalyzeFilterPage: the "过滤词设置" page: the filter words in the order
// they were added, and whether they are used.

#include <string>
#include <vector>

#include "Folivex/ui/controls/GenSetupPageDlg.h"

class CLabel;
class wxCheckBox;
class wxListBox;
class wxTextCtrl;

class CAnalyzeFilterPage : public CGenSetupPageDlg {
 public:
  static constexpr wxWindowID kAddId = 1021;
  static constexpr wxWindowID kRemoveId = 1020;
  static constexpr wxWindowID kFindTextId = 1073;
  static constexpr wxWindowID kFindId = 1229;
  static constexpr wxWindowID kListId = 1002;
  static constexpr wxWindowID kUseId = 1119;
  static constexpr wxWindowID kHintId = 1075;

  CAnalyzeFilterPage(wxWindow* parent, int useFilter);

  void AppendWord(const std::string& word);
  std::vector<std::string> GetWords() const;
  // Call this before GetUseFilter, which otherwise still returns the value given to the
  // constructor.
  void TakeControls();
  int GetUseFilter() const { return use_; }

  void OnAdd();
  void OnRemove();
  void OnFind();

  wxListBox* GetList() const { return list_; }
  wxTextCtrl* GetFindText() const { return findText_; }
  wxCheckBox* GetUseBox() const { return useBox_; }

 private:
  int use_;
  // The controls are children of this window, and wxWidgets destroys them with it; the pointers
  // must not be deleted here.
  wxListBox* list_ = nullptr;
  wxTextCtrl* findText_ = nullptr;
  wxCheckBox* useBox_ = nullptr;
  CLabel* hint_ = nullptr;
};
