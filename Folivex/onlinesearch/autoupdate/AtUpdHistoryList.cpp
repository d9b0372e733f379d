#include "Folivex/onlinesearch/autoupdate/AtUpdHistoryList.h"

#include <algorithm>

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/settings.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/IRows.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/autoupdate/AutoUpdateTables.h"
#include "Folivex/ui/PaintOver.h"
#include "Folivex/ui/ReportColours.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"
#include "SRC/VariantToString.h"

namespace {

struct ColumnSpec {
  const char* caption;
  int width;
};
constexpr ColumnSpec kColumns[CAtUpdHistoryList::kColumnCount] = {
    {"更新时间", 100}, {"更新策略", 200}, {"更新文献数量", 80}, {"更新文献保存路径", 150}};

// The report control's colour of a link.
const wxColour kLinkColour(0, 0, 255);
// The room the list leaves at each side of a cell's text.
constexpr int kCellMargin = 4;
// The room the header leaves around a caption, its sort mark included.
constexpr int kCaptionPadding = 24;

// The history's columns by their position in a run's row.
enum HistoryField { kUpdateTime = 2, kPolicy = 3, kUpdCount = 4, kFolderId = 5, kUpdateIds = 6 };

std::string FieldText(IUpdateHistoryRow* row, std::int32_t field) {
  Variant value;
  ThrowIfFailed(row->GetField(field, &value));
  return VariantToString(value);
}

}  // namespace

CAtUpdHistoryList::CAtUpdHistoryList(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE | wxCLIP_CHILDREN | wxTAB_TRAVERSAL),
      paint_(DesktopReportColors()),
      messages_(this, WindowNumbers::AtUpdHistoryList,
                [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  OnSetTheme(RibbonTheme::CurrentTheme());
  // Each column at least as wide as its caption in this desktop's font:
  // "更新文献数量" did not fit its 80 pixels.
  for (int column = 0; column < kColumnCount; ++column) {
    const wxString caption = wxString::FromUTF8(kColumns[column].caption);
    AppendColumn(caption, wxLIST_FORMAT_LEFT,
                 std::max(kColumns[column].width, GetTextExtent(caption).x + kCaptionPadding));
  }
  if (wxWindow* rows = RowsWindow()) {
    rows->Bind(wxEVT_LEFT_UP, &CAtUpdHistoryList::OnLeftUp, this);
    rows->Bind(wxEVT_MOTION, &CAtUpdHistoryList::OnMotion, this);
    PaintOver(rows, [this](wxDC& dc) { DrawLinks(dc); });
  }
  Bind(wxEVT_LIST_COL_CLICK, &CAtUpdHistoryList::OnColumnClick, this);
}

LRESULT CAtUpdHistoryList::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_LOAD_UPDATE_HISTORY:
      return OnLoadAutoUpdateHistory(wParam);
    case WM_THEME_CHANGED:
      OnSetTheme(static_cast<int>(wParam));
      return 0;
    default:
      return 0;
  }
}

void CAtUpdHistoryList::OnSetTheme(int theme) {
  tagListColor colors;
  GetOperateConfig().GetListColor(colors);
  paint_.SetListColor(colors);
  paint_.SetTheme(theme);
  paint_.RefreshMetrics();
  SetBackgroundColour(ReportColour(paint_.GetBackColor()));
  Populate();
}

void CAtUpdHistoryList::Clear() {
  rows_.clear();
  Populate();
}

LRESULT CAtUpdHistoryList::OnLoadAutoUpdateHistory(WPARAM taskId) {
  rows_.clear();
  const auto id = static_cast<std::int64_t>(static_cast<std::intptr_t>(taskId));
  if (id < 1 || id > INT32_MAX) {
    Populate();
    return -1;
  }
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database) ThrowIfFailed(E_POINTER, "no open database");
    CComPtr<IUnknownCollection> runs;
    ThrowIfFailed(database->GetUpdateHistory("UPID=" + std::to_string(id) + ";", &runs));
    if (!runs) return;
    std::int32_t count = 0;
    ThrowIfFailed(runs->get_Count(&count));
    for (std::int32_t at = 0; at < count; ++at) {
      CComPtr<IUnknown> item;
      ThrowIfFailed(runs->get_Item(at, &item));
      const CComQIPtr<IUpdateHistoryRow> run(item.Get());
      if (!run) ThrowIfFailed(E_NOINTERFACE, IUpdateHistoryRow::kIID);
      Row row;
      row.cells[kTimeColumn] = FieldText(run.Get(), kUpdateTime);
      row.cells[kPolicyColumn] = FieldText(run.Get(), kPolicy);
      row.cells[kCountColumn] = FieldText(run.Get(), kUpdCount);
      row.link.updateIds = FieldText(run.Get(), kUpdateIds);
      // A run whose folder is gone (or never was a number) keeps its row and
      // its records, with an empty folder cell.
      Variant folderValue;
      run->GetField(kFolderId, &folderValue);
      const std::string folderText = VariantToString(folderValue);
      char* end = nullptr;
      const long folderId = folderText.empty() ? 0 : std::strtol(folderText.c_str(), &end, 10);
      CComPtr<ILIFolder> folder;
      if (end && *end == '\0' && folderId > 0 && folderId <= INT32_MAX &&
          SUCCEEDED(database->GetFolder(static_cast<std::int32_t>(folderId), &folder)) && folder) {
        folder->GetPath(&row.cells[kFolderColumn]);
        folder->GetId(&row.link.folderId);
      }
      rows_.push_back(std::move(row));
    }
  });
  Populate();
  return 0;
}

void CAtUpdHistoryList::Populate() {
  if (sortColumn_ >= 0) {
    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row& a, const Row& b) {
      const std::string& left = a.cells[sortColumn_];
      const std::string& right = b.cells[sortColumn_];
      if (sortColumn_ == kCountColumn && left.size() != right.size())
        return sortAscending_ ? left.size() < right.size() : left.size() > right.size();
      return sortAscending_ ? left < right : left > right;
    });
  }
  links_.clear();
  Freeze();
  DeleteAllItems();
  const wxColour text = ReportColour(paint_.GetTextColor());
  for (std::size_t at = 0; at < rows_.size(); ++at) {
    const long row = InsertItem(static_cast<long>(at), wxString::FromUTF8(rows_[at].cells[0]));
    // The folder is drawn over the rows as a link (DrawLinks).
    for (int column = 1; column < kFolderColumn; ++column)
      SetItem(row, column, wxString::FromUTF8(rows_[at].cells[column]));
    SetItemBackgroundColour(row, ReportColour(paint_.GetRowBackColor(static_cast<int>(at))));
    SetItemTextColour(row, text);
    links_.push_back(rows_[at].link);
  }
  Thaw();
}

wxWindow* CAtUpdHistoryList::RowsWindow() const {
  for (wxWindow* child : GetChildren())
    if (static_cast<void*>(child) == static_cast<void*>(m_mainWin)) return child;
  return nullptr;
}

int CAtUpdHistoryList::ColumnAt(int x) const {
  int left = 0;
  for (int column = 0; column < GetColumnCount(); ++column) {
    left += GetColumnWidth(column);
    if (x < left) return column;
  }
  return -1;
}

std::string CAtUpdHistoryList::GetCellText(long row, int column) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || column < 0 || column >= kColumnCount) return {};
  return rows_[static_cast<std::size_t>(row)].cells[column];
}

bool CAtUpdHistoryList::IsLink(long row, int column) const {
  return column == kFolderColumn && !GetCellText(row, column).empty();
}

std::pair<long, int> CAtUpdHistoryList::CellAt(const wxPoint& point) const {
  int flags = 0;
  const long row = HitTest(point, flags);
  if (row == wxNOT_FOUND || !(flags & wxLIST_HITTEST_ONITEM)) return {wxNOT_FOUND, -1};
  // The rows' window scrolls sideways under the columns.
  int x = 0, y = 0;
  CalcUnscrolledPosition(point.x, point.y, &x, &y);
  return {row, ColumnAt(x)};
}

void CAtUpdHistoryList::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  const auto [row, column] = CellAt(event.GetPosition());
  if (row != wxNOT_FOUND) OnClickPath(row, column);
}

void CAtUpdHistoryList::OnMotion(wxMouseEvent& event) {
  event.Skip();
  const auto [row, column] = CellAt(event.GetPosition());
  if (wxWindow* rows = RowsWindow()) rows->SetCursor(IsLink(row, column) ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

void CAtUpdHistoryList::DrawLinks(wxDC& dc) const {
  const wxWindow* rows = RowsWindow();
  if (!rows) return;
  wxFont font = GetFont();
  font.SetUnderlined(true);
  dc.SetFont(font);
  const long count = GetItemCount();
  const long last = std::min(count, GetTopItem() + GetCountPerPage() + 1);
  for (long row = std::max(0L, GetTopItem()); row < last; ++row) {
    wxRect cell;
    if (!IsLink(row, kFolderColumn) || !GetSubItemRect(row, kFolderColumn, cell)) continue;
    cell.SetPosition(rows->ScreenToClient(ClientToScreen(cell.GetPosition())));
    const bool selected = GetItemState(row, wxLIST_STATE_SELECTED) != 0;
    dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : kLinkColour);
    const wxString caption = wxControl::Ellipsize(wxString::FromUTF8(GetCellText(row, kFolderColumn)), dc,
                                                  wxELLIPSIZE_END, cell.width - 2 * kCellMargin);
    const wxSize extent = dc.GetTextExtent(caption);
    dc.SetClippingRegion(cell);
    dc.DrawText(caption, cell.x + kCellMargin, cell.y + (cell.height - extent.y) / 2);
    dc.DestroyClippingRegion();
  }
}

void CAtUpdHistoryList::OnClickPath(long row, int column) {
  if (column != kFolderColumn || row < 0 || static_cast<std::size_t>(row) >= links_.size()) return;
  const RowLink& link = links_[static_cast<std::size_t>(row)];
  SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_SELECT_RIBBON_TAB, 11, 0);
  ListShowRequest request;
  request.kind = ListShowRequest::kIdList;
  request.force = 1;
  // The text comes from the database file: anything but a plain id list
  // shows nothing rather than reaching the list's query.
  request.idList = AutoUpdateTables::IsIdList(link.updateIds) ? link.updateIds : std::string();
  request.tab = 0;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request));
}

void CAtUpdHistoryList::OnColumnClick(wxListEvent& event) {
  const int column = event.GetColumn();
  if (column < 0 || column >= kColumnCount) return;
  sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
  sortColumn_ = column;
  Populate();
}

CAtUpdHistoryListView::CAtUpdHistoryListView(wxWindow* parent, wxWindowID id)
    : CContainView(parent, id, [](wxWindow* holder, wxWindowID childId) {
        return new CAtUpdHistoryList(holder, childId);
      }) {}
