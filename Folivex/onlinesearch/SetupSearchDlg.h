#pragma once
// CSetupSearchDlg: the settings window's page "题录检索更新设置", where the
// user puts the Chinese literature databases in the order in which the
// record update searches them. "↑" and "↓" move the selected entry; the
// settings window writes the order when it applies.
//
//   CSetupDlg::SetSearchPageFactory([](wxWindow* parent, HWND notify) {
//     return new CSetupSearchDlg(parent, notify);
//   });

#include <vector>

#include "Folivex/ui/SetupPage.h"

class wxButton;
class wxListBox;

class CSetupSearchDlg : public CSetupPage {
 public:
  static constexpr int kListId = 1000;
  static constexpr int kUpId = 1015;
  static constexpr int kDownId = 1016;

  CSetupSearchDlg(wxWindow* parent, HWND notify);

  // The order page says itself when the order could not be written.
  SaveResult Save() override { return SaveOrder() ? SaveResult::kStored : SaveResult::kRefused; }
  // Stores the listed order; a file that cannot be written is reported and
  // the list stays as it is. False then.
  bool SaveOrder();

  // The database numbers from the top of the list.
  std::vector<int> ListedOrder() const;

 private:
  void OnInitDialog();
  void UpdateButtons();
  void OnBnClickedUp() { MoveSelected(-1); }
  void OnBnClickedDown() { MoveSelected(+1); }
  void MoveSelected(int offset);

  wxListBox* list_ = nullptr;
  wxButton* up_ = nullptr;
  wxButton* down_ = nullptr;
};
