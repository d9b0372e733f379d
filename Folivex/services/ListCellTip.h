#pragma once
// The tooltip of one cell of a report list (wxListView): the list asks
// `tipOf` for the text of the cell under the mouse, by row and column, and
// shows it while the mouse stays in that cell; an empty text shows none.
// The list's own tooltip would name the whole list, not the cell.

#include <functional>

#include <wx/string.h>

class wxListView;
class wxMouseEvent;
class wxWindow;

class CListCellTip {
 public:
  using TipOf = std::function<wxString(long row, int column)>;

  CListCellTip(wxListView* list, TipOf tipOf);

  // The column under x of the list's rows window, -1 right of the last one.
  static int ColumnAt(const wxListView& list, int x);

 private:
  void OnMotion(wxMouseEvent& event);

  wxListView* list_;
  TipOf tipOf_;
};
