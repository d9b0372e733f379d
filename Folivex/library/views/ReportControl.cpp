#include "Folivex/library/views/ReportControl.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

std::vector<CReportControl*>& LiveControls() {
  static std::vector<CReportControl*> controls;
  return controls;
}

// The list toolkit draws a selected row's background through the renderer
// and takes the desktop's selection colours there; for the rows of report
// controls this renderer draws the paint manager's instead, and sets the
// text colour the row's text is then drawn in.
class SelectedRowRenderer : public wxDelegateRendererNative {
 public:
  SelectedRowRenderer() : wxDelegateRendererNative(wxRendererNative::GetDefault()) {}

  void DrawItemSelectionRect(wxWindow* window, wxDC& dc, const wxRect& rect, int flags) override {
    for (const CReportControl* control : LiveControls()) {
      if (window->GetParent() != control) continue;
      const auto colors = control->GetPaintManager().GetSelectedRowColors((flags & wxCONTROL_FOCUSED) != 0);
      dc.SetBrush(wxBrush(ReportColour(colors.back)));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(rect);
      dc.SetTextForeground(ReportColour(colors.text));
      return;
    }
    wxDelegateRendererNative::DrawItemSelectionRect(window, dc, rect, flags);
  }
};

void InstallSelectedRowRenderer() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The renderer stays for the life of the process, as the toolkit's own.
  wxRendererNative::Set(new SelectedRowRenderer());
}

}  // namespace

CReportControl::CReportControl(wxWindow* parent, wxWindowID id) : paint_(DesktopReportColors()) {
  Create(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_NONE);
  // The toolkit's scroll bars float over the rows by default and widen over
  // the last column when the mouse comes near, and the rows' width never
  // tells they are there: a bar of its own place narrows the rows instead,
  // so the columns can be fitted to what is visible.
  if (GtkWidget* scrolled = GetHandle(); scrolled && GTK_IS_SCROLLED_WINDOW(scrolled))
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
  InstallSelectedRowRenderer();
  LiveControls().push_back(this);
  SetItemCount(0);
  if (wxWindow* header = HeaderWindow()) header->Bind(wxEVT_PAINT, &CReportControl::OnPaintHeader, this);
}

CReportControl::~CReportControl() {
  if (wxWindow* header = HeaderWindow()) header->Unbind(wxEVT_PAINT, &CReportControl::OnPaintHeader, this);
  std::erase(LiveControls(), this);
}

// The toolkit's windows of the rows and of the header. Their classes are the
// toolkit's own, so they are known by address.
wxWindow* CReportControl::RowsWindow() const {
  for (wxWindow* child : GetChildren())
    if (static_cast<void*>(child) == static_cast<void*>(m_mainWin)) return child;
  return nullptr;
}

wxWindow* CReportControl::HeaderWindow() const {
  for (wxWindow* child : GetChildren())
    if (static_cast<void*>(child) == static_cast<void*>(m_headerWin)) return child;
  return nullptr;
}

void CReportControl::ApplyPaint() {
  paint_.RefreshMetrics();
  SetBackgroundColour(ReportColour(paint_.GetBackColor()));
  SetForegroundColour(ReportColour(paint_.GetTextColor()));
  wxFont bold = GetFont();
  bold.MakeBold();
  for (int i = 0; i < 4; ++i) {
    rowAttrs_[i] = wxItemAttr();
    rowAttrs_[i].SetBackgroundColour(ReportColour(paint_.GetRowBackColor(i % 2)));
    rowAttrs_[i].SetTextColour(ReportColour(paint_.GetTextColor()));
    if (i >= 2) rowAttrs_[i].SetFont(bold);
  }
  Refresh();
  if (wxWindow* header = HeaderWindow()) header->Refresh();
}

bool CReportControl::IsRowBold(int row) const {
  ReportItemMetrics metrics;
  GetItemMetrics(row, 0, metrics);
  return metrics.bold;
}

wxString CReportControl::OnGetItemText(long item, long column) const {
  ReportItemMetrics metrics;
  GetItemMetrics(static_cast<int>(item), static_cast<int>(column), metrics);
  return wxString::FromUTF8(metrics.text);
}

int CReportControl::OnGetItemColumnImage(long item, long column) const {
  ReportItemMetrics metrics;
  GetItemMetrics(static_cast<int>(item), static_cast<int>(column), metrics);
  return metrics.icon;
}

wxItemAttr* CReportControl::OnGetItemAttr(long item) const {
  const int row = static_cast<int>(item);
  return &rowAttrs_[(IsRowBold(row) ? 2 : 0) + row % 2];
}

void CReportControl::OnPaintHeader(wxPaintEvent& event) {
  auto* header = static_cast<wxWindow*>(event.GetEventObject());
  wxPaintDC dc(header);
  const wxSize size = header->GetClientSize();
  const HeaderGradient gradient = paint_.GetHeaderGradient();
  const wxColour face = ReportColour(gradient.from);
  dc.SetBrush(wxBrush(face));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);

  int pixelsPerUnit = 0;
  GetScrollPixelsPerUnit(&pixelsPerUnit, nullptr);
  int x = -GetViewStart().x * pixelsPerUnit;
  dc.SetFont(header->GetFont());
  dc.SetTextForeground(ReportColour(paint_.GetHeaderTextColor()));
  const int sorted = GetSortIndicator();
  for (int column = 0; column < GetColumnCount(); ++column) {
    const wxRect cell(x, 0, GetColumnWidth(column), size.y);
    x += cell.width;
    if (cell.GetRight() < 0) continue;
    dc.GradientFillLinear(cell, face, ReportColour(gradient.to), wxSOUTH);
    dc.SetPen(wxPen(ReportColour(CReportListPaintManager::kHeaderBottomLine)));
    dc.DrawLine(cell.GetLeft(), cell.GetBottom(), cell.GetRight() + 1, cell.GetBottom());
    dc.SetPen(wxPen(ReportColour(CReportListPaintManager::kHeaderDivider)));
    dc.DrawLine(cell.GetRight(), cell.GetTop() + 2, cell.GetRight(), cell.GetBottom() - 4);
    wxRect text = cell.Deflate(4, 0);
    if (column == sorted) {
      const int middle = text.GetRight() - 5;
      const int top = cell.GetTop() + cell.height / 2 - 2;
      const bool ascending = IsAscendingSortIndicator();
      const wxPoint triangle[] = {{middle - 4, ascending ? top + 4 : top}, {middle + 4, ascending ? top + 4 : top},
                                  {middle, ascending ? top : top + 4}};
      dc.SetBrush(wxBrush(ReportColour(paint_.GetHeaderTextColor())));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawPolygon(3, triangle);
      text.width -= 12;
    }
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    GetColumn(column, item);
    dc.DrawLabel(wxControl::Ellipsize(item.GetText(), dc, wxELLIPSIZE_END, text.width), text,
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
  }
}
