#pragma once
// CDragDropListCtrl: a report list whose selected rows are dragged with the
// mouse to stand as one block after the row they are dropped on (at the end
// when dropped past the last row). Above or below the list it scrolls a line
// every 100 ms. The rows keep their texts, images, data, check marks and
// selection; a single-selection list is one again after the drop.

#include <vector>

#include <wx/listctrl.h>
#include <wx/timer.h>

class CDragDropListCtrl : public wxListCtrl {
 public:
  CDragDropListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

  // Called once at the end of every drag; derived lists may replace it.
  virtual bool MoveDraggedItems();

  // The drag as the mouse would make it: start over the selected rows, move
  // to a point, release.
  void BeginDrag();
  void DragTo(const wxPoint& point);
  void Drop();

 private:
  void OnTimer(wxTimerEvent& event);
  void SetDropTarget(int row);
  int HeaderHeight() const;
  wxWindow* RowsWindow() const;

  std::vector<int> dragged_;
  int dropIndex_ = -1;
  int highlighted_ = -1;
  bool highlightedWasSelected_ = false;
  long savedStyle_ = 0;
  int scrollDirection_ = 0;  // 0 none, 1 up, 2 down
  bool dragging_ = false;
  wxTimer scrollTimer_;
};
