#pragma once
// CAtUpdHistoryList (window 35): the runs of one auto-update task, one row
// each with its time, strategy, count and target folder, in the "更新日志"
// tab of a site's auto-update pages. A click on a run's folder shows the
// records that run brought in the literature list; the folder is drawn as a
// link (the list draws nothing in that column: one cell of a row cannot take
// a font of its own there). CAtUpdHistoryListView is the tab's view that
// holds it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <wx/listctrl.h>

#include "Folivex/ui/ContainView.h"
#include "Folivex/ui/ReportListPaintManager.h"
#include "Platform/MessageWindow.h"

// To the history list: show the runs of task wParam; answers -1 for an id
// below 1 (the list is emptied all the same).
inline constexpr UINT WM_LOAD_UPDATE_HISTORY = WM_USER + 170;

class CAtUpdHistoryList : public wxListCtrl {
 public:
  enum Column { kTimeColumn, kPolicyColumn, kCountColumn, kFolderColumn, kColumnCount };

  // The folder and records of the run in the same row.
  struct RowLink {
    std::int32_t folderId = 0;
    std::string updateIds;
  };

  CAtUpdHistoryList(wxWindow* parent, wxWindowID id);

  void Clear();
  LRESULT OnLoadAutoUpdateHistory(WPARAM taskId);
  void OnSetTheme(int theme);
  // A click on the cell (row, column); only the folder column acts.
  void OnClickPath(long row, int column);

  const std::vector<RowLink>& GetHistoryRowLink() const { return links_; }
  // What the cell (row, column) shows, in the shown order.
  std::string GetCellText(long row, int column) const;
  // The cell is drawn as a link: a run's folder that still exists.
  bool IsLink(long row, int column) const;
  // The column under x in the rows' window; -1 past the last.
  int ColumnAt(int x) const;
  const CReportListPaintManager& GetPaintManager() const { return paint_; }
  // The window the rows are drawn in (clicks land there).
  wxWindow* RowsWindow() const;

 private:
  struct Row {
    std::string cells[kColumnCount];
    RowLink link;
  };

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Populate();
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  // The (row, column) under a point of the rows' window; column -1 off the
  // columns, row wxNOT_FOUND off the rows.
  std::pair<long, int> CellAt(const wxPoint& point) const;
  void DrawLinks(wxDC& dc) const;
  void OnColumnClick(wxListEvent& event);

  std::vector<Row> rows_;
  std::vector<RowLink> links_;
  CReportListPaintManager paint_;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  Platform::MessageWindow messages_;
};

class CAtUpdHistoryListView : public CContainView {
 public:
  CAtUpdHistoryListView(wxWindow* parent, wxWindowID id);
  CAtUpdHistoryList* GetList() const { return static_cast<CAtUpdHistoryList*>(GetChild()); }
};
