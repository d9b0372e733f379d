#pragma once
// CClassLabelDlg: "分类标签", where labels are made, renamed, ordered and
// deleted and the labels of the records selected in the list are set. The
// decisions and the writing are CClassLabelEditor's: renames, deletions
// and batch adds reach the database at once; new labels, the order and the
// assignments only with OK, in one transaction. A failing OK is reported
// and the dialog stays open.

#include "Folivex/tools/labels/ClassLabelEditor.h"

#include <wx/dialog.h>

#include <cstdint>
#include <vector>

class CCheckList;
class wxBitmapButton;

class CClassLabelDlg : public wxDialog {
 public:
  static constexpr int kListId = 1002;
  static constexpr int kAddId = 1021;
  static constexpr int kUpId = 1161;
  static constexpr int kDownId = 1162;
  static constexpr int kDeleteId = 1234;
  static constexpr int kEditId = 1003;
  static constexpr int kBatchAddId = 1004;

  // The ids of the records selected in the list (at least one).
  CClassLabelDlg(wxWindow* parent, const std::vector<std::int32_t>& selected);

  CClassLabelEditor& Editor() { return editor_; }
  CCheckList* List() const { return list_; }

  void OnAdd();
  void OnRename();
  void OnMove(int delta);
  void OnDelete();
  void OnBatchAdd();
  void OnOK();
  // 0 when the user declined, 1 otherwise (also when the engine failed:
  // then the item stays, as the database does).
  int DeleteClassLabel(int index);

 private:
  void FillList();
  void OnSelectionChanged();
  void OnCharHook(wxKeyEvent& event);
  int CurrentItem() const;
  void SelectOnly(int index);

  CClassLabelEditor editor_;
  CCheckList* list_;
  wxBitmapButton* up_;
  wxBitmapButton* down_;
  wxBitmapButton* delete_;
  wxBitmapButton* edit_;
};
