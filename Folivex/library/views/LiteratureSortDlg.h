#pragma once
// CLiteratureSortDlg ("高级排序设置"): up to five fields, each with a
// direction, to sort the current list by. The rows start from the default
// sort of the field list; 设为缺省 stores the lists as that default at once,
// 恢复缺省 shows it again. 排序 is the default button, so Enter sorts by the
// lists as they are shown. The decisions are LiteratureSortRows'.

#include "Folivex/library/records/LiteratureSortRows.h"

#include <wx/dialog.h>

#include <array>

class wxChoice;
class wxButton;

class CLiteratureSortDlg : public wxDialog {
 public:
  static constexpr int kFirstListId = 1010;
  static constexpr int kFirstOrderId = 1015;
  static constexpr int kSetDefaultId = 1294;
  static constexpr int kRestoreDefaultId = 1289;
  static constexpr int kSortId = 100;

  explicit CLiteratureSortDlg(wxWindow* parent);

  // After wxID_OK: the keys of the rows that name a field.
  std::vector<RowSortKey> GetKeys() const { return rows_.Keys(); }
  wxChoice* GetList(int row) const { return lists_[static_cast<std::size_t>(row)]; }

 private:
  void FillFieldBox(wxChoice* list);
  void OnOrderButton(int row);
  void OnSetDefault();
  void OnRestoreDefault();
  void OnSort();
  void ShowOrder(int row);
  std::array<int, LiteratureSortRows::kRows> Selections() const;

  LiteratureSortRows rows_;
  std::array<wxChoice*, LiteratureSortRows::kRows> lists_{};
  std::array<wxButton*, LiteratureSortRows::kRows> orders_{};
};
