#pragma once
// CTypeListCtrl: the field list of the literature-types dialog. One row per
// listed field of the type on screen, in the columns "通用名称" (the
// general caption, greyed), "显示名称" (the caption, edited in place) and
// "是否显示" (the shown mark). Rows move with the up and down buttons and by
// dragging; the list notes whether rows moved and whether a caption was
// edited to another text since the dialog last filled it.
//
// The rows belong to the dialog; the list keeps pointers to them in list
// order and writes the edited caption and the shown mark into them.

#include "Folivex/tools/types/LiteratureTypeEditor.h"

#include <wx/dataview.h>

#include <vector>

class CTypeListCtrl : public wxDataViewCtrl {
 public:
  // The model's columns, shown in the order general caption, caption, mark.
  static constexpr unsigned kShownColumn = 0;
  static constexpr unsigned kGeneralColumn = 1;
  static constexpr unsigned kCaptionColumn = 2;

  CTypeListCtrl(wxWindow* parent, wxWindowID id);

  // Fills the list and clears both marks.
  void SetRows(std::vector<tagTypeFieldRow*> rows);
  const std::vector<tagTypeFieldRow*>& Rows() const;

  // The list's item of a row (for its rectangle); invalid out of range.
  wxDataViewItem GetRowItem(int row) const;
  // The selected row, -1 when none.
  int GetSelectedRow() const;
  void SelectRow(int row);

  // Move the selected row one place; false when there is none or it cannot
  // move that way.
  bool MoveItemUp();
  bool MoveItemDown();
  // The end of a drag: the row `from` goes to the place of `to` (the end
  // for -1).
  void MoveDraggedItems(int from, int to);
  // Opens the caption editor of the row.
  void BeginEditCaption(int row);
  // Toggles the shown mark of the selected row (the space key).
  void ToggleSelected();

  // Rows were moved since the last filling.
  bool m_bOrderChanged = false;
  // A caption was edited to a different text since the last filling.
  bool m_bTextChanged = false;
  // Column "通用名称" on the button-face colour.
  bool m_bGreyGeneral = true;

 private:
  class Model;

  void OnClick(wxMouseEvent& event);
  void OnBeginDrag(wxDataViewEvent& event);
  void OnDropPossible(wxDataViewEvent& event);
  void OnDrop(wxDataViewEvent& event);
  int RowOf(const wxDataViewItem& item) const;

  Model* model_;
  // The row a drag of this list carries; -1 outside a drag.
  int dragRow_ = -1;
};
