#pragma once
// CQuickAccessDlg: edits the commands of the quick-access row (command
// 35001, "自定义快速访问工具栏"): the ribbon's commands on the left, the row's
// on the right, with buttons to add, remove and move them. Its choices are
// CQuickAccessEdit's.

#include <vector>

#include <wx/dialog.h>

#include "Folivex/shell/frame/QuickAccessEdit.h"

class wxListBox;

class CQuickAccessDlg : public wxDialog {
 public:
  static constexpr int kCandidatesId = 1001;
  static constexpr int kControlsId = 1002;
  static constexpr int kAddId = 1003;
  static constexpr int kRemoveId = 1004;
  static constexpr int kUpId = 1005;
  static constexpr int kDownId = 1006;

  CQuickAccessDlg(wxWindow* parent, const std::vector<int>& controls);

  const std::vector<int>& GetControls() const { return edit_.Controls(); }

 private:
  void FillControls(int selection);
  void OnAdd();
  void OnRemove();
  void OnMove(bool up);

  CQuickAccessEdit edit_;
  wxListBox* candidates_ = nullptr;
  wxListBox* controls_ = nullptr;
};
