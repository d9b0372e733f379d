/*
 * Lets the user drag the selected rows of a list to a new place. BeginDrag records those rows,
 * mouse motion and the scroll timer move the target through SetDropTarget, and Drop hands over to
 * MoveDraggedItems, which rewrites the rows in the order ControlRules::MoveRows gives. The
 * handlers share dragging_ and act on the rows only while it is set. dropIndex_ keeps the last
 * target, highlighted_ the row now marked.
 */
#include "Folivex/ui/controls/DragDropListCtrl.h"

#include "Folivex/ui/controls/ControlRules.h"

namespace {

struct Row {
  std::vector<wxString> texts;
  int image = -1;
  wxUIntPtr data = 0;
  bool checked = false;
  bool selected = false;
};

}  // namespace

wxWindow* CDragDropListCtrl::RowsWindow() const {
  // The list's inner windows: the header and, below it, the rows.
  wxWindow* rows = const_cast<CDragDropListCtrl*>(this);
  // Picks the child that stands lowest: with a header at y 0 and the rows at y 25 the rows win,
  // and HeaderHeight is then 25.
  for (wxWindow* child : GetChildren())
    if (rows == this || child->GetPosition().y > rows->GetPosition().y) rows = child;
  return rows;
}

CDragDropListCtrl::CDragDropListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxListCtrl(parent, id, pos, size, style), scrollTimer_(this, 1) {
  Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) {
    BeginDrag();
    // With the mouse captured, motion outside the rows still arrives, which DragTo needs to start
    // scrolling.
    if (dragging_) RowsWindow()->CaptureMouse();
  });
  // The rows live in the list's inner window, below the header: its mouse
  // positions are turned into the list's own.
  wxWindow* rows = RowsWindow();
  rows->Bind(wxEVT_MOTION, [this, rows](wxMouseEvent& event) {
    if (dragging_) DragTo(event.GetPosition() + wxPoint(0, HeaderHeight()));
    else if (scrollTimer_.IsRunning()) scrollTimer_.Stop();
    event.Skip();
  });
  rows->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    if (dragging_) {
      if (RowsWindow()->HasCapture()) RowsWindow()->ReleaseMouse();
      Drop();
    }
    event.Skip();
  });
  rows->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    // The capture is already gone here, so there is nothing to release; the rows drop at the last
    // target.
    if (dragging_) Drop();
  });
  Bind(wxEVT_TIMER, &CDragDropListCtrl::OnTimer, this);
}

void CDragDropListCtrl::BeginDrag() {
  highlighted_ = -1;
  dragged_.clear();
  for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
       row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    dragged_.push_back(static_cast<int>(row));
  // The target is marked by selecting it, which a single-selection list would do at the dragged
  // row's expense. A nonzero savedStyle_ tells MoveDraggedItems to put the style back.
  if (HasFlag(wxLC_SINGLE_SEL)) {
    savedStyle_ = GetWindowStyleFlag();
    SetSingleStyle(wxLC_SINGLE_SEL, false);
  }
  dropIndex_ = -1;
  dragging_ = !dragged_.empty();
}

int CDragDropListCtrl::HeaderHeight() const {
  wxWindow* rows = RowsWindow();
  return rows == this ? 0 : rows->GetPosition().y;
}

void CDragDropListCtrl::SetDropTarget(int row) {
  if (highlighted_ >= 0 && highlighted_ < GetItemCount())
    SetItemState(highlighted_, highlightedWasSelected_ ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  highlighted_ = row;
  // -1 only takes the mark off; dropIndex_ stays, and MoveDraggedItems relies on that.
  if (row < 0) return;
  highlightedWasSelected_ = GetItemState(row, wxLIST_STATE_SELECTED) != 0;
  SetItemState(row, wxLIST_STATE_DROPHILITED | wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  dropIndex_ = row;
}

void CDragDropListCtrl::DragTo(const wxPoint& point) {
  int flags = 0;
  const long row = HitTest(wxPoint(8, point.y - HeaderHeight()), flags);
  if (row != wxNOT_FOUND && row != highlighted_) SetDropTarget(static_cast<int>(row));
  const int top = HeaderHeight();
  const int direction = point.y < top ? 1 : point.y > GetClientSize().y ? 2 : 0;
  scrollDirection_ = direction;
  if (direction == 0) {
    scrollTimer_.Stop();
  } else if (!scrollTimer_.IsRunning()) {
    scrollTimer_.Start(100);
  }
}

void CDragDropListCtrl::OnTimer(wxTimerEvent& event) {
  if (!dragging_ || scrollDirection_ == 0) {
    event.Skip();
    return;
  }
  // Each tick moves the target by one row, say from 7 to 8 on the way down. With no target yet
  // (-1), down starts at row 0 and up does nothing.
  const int next = scrollDirection_ == 1 ? dropIndex_ - 1 : dropIndex_ + 1;
  if (next < 0 || next >= GetItemCount()) return;
  EnsureVisible(next);
  SetDropTarget(next);
}

void CDragDropListCtrl::Drop() {
  scrollTimer_.Stop();
  // Cleared before the move, so a later mouse or capture event does not drop the same rows twice.
  dragging_ = false;
  MoveDraggedItems();
}

bool CDragDropListCtrl::MoveDraggedItems() {
  SetDropTarget(-1);
  const int count = GetItemCount();
  const int columns = std::max(1, GetColumnCount());
  const std::vector<int> order = ControlRules::MoveRows(count, dragged_, dropIndex_);
  // All rows are copied out before any is written, since writing row i destroys content that a
  // later row may still need.
  std::vector<Row> rows(count);
  for (int i = 0; i < count; ++i) {
    Row& row = rows[i];
    for (int c = 0; c < columns; ++c) row.texts.push_back(GetItemText(i, c));
    wxListItem info;
    info.SetId(i);
    info.SetMask(wxLIST_MASK_IMAGE);
    if (GetItem(info)) row.image = info.GetImage();
    row.data = GetItemData(i);
    row.checked = HasCheckBoxes() && IsItemChecked(i);
    row.selected = std::find(dragged_.begin(), dragged_.end(), i) != dragged_.end();
  }
  Freeze();
  for (int i = 0; i < count; ++i) {
    // With 4 rows and row 0 dropped on row 2, `order` is 1, 2, 0, 3: row 0 takes the content of
    // the old row 1.
    const Row& row = rows[order[i]];
    for (int c = 0; c < columns; ++c) SetItem(i, c, row.texts[c], c == 0 ? row.image : -1);
    SetItemData(i, row.data);
    if (HasCheckBoxes()) CheckItem(i, row.checked);
    SetItemState(i, row.selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  }
  Thaw();
  dragged_.clear();
  dropIndex_ = -1;
  if (savedStyle_ != 0) {
    SetSingleStyle(wxLC_SINGLE_SEL, true);
    savedStyle_ = 0;
  }
  return true;
}
