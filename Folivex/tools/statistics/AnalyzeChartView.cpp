/*
 * Shows how a set of records spreads over one dimension, as a table with bars that can be sorted,
 * thinned out, opened by row or saved as a picture. ShowRecords stores the id list, LoadItems
 * counts it into model_, RefreshChart sorts and sets the bar range, and Populate brings the
 * control in line with the model. The stored ids are used again when another dimension is chosen
 * or a row is opened. Other windows are found by their registered numbers, and the tree view may
 * be absent.
 */
#include "Folivex/tools/statistics/AnalyzeChartView.h"
#include "SRC/WxText.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "FolIO/IdList.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/tools/statistics/AnalyzeRecord.h"
#include "Folivex/tools/statistics/AnalyzeSettingsFile.h"
#include "Folivex/tools/statistics/AnalyzeView.h"
#include "Folivex/tools/statistics/AnalyzeWorker.h"
#include "Folivex/tools/statistics/RecordItemProgress.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Folivex/ui/controls/Label.h"
#include "Platform/AtomicFile.h"
#include "SRC/CatchSite.h"

namespace {

// Holds plain pointers without owning them: the constructor adds the panel and the destructor
// removes it, so GetRegistered can match a window handle against charts that still exist. As a
// static inside the function, the list is ready at its first use.
std::vector<CAnalyzeChartView*>& LiveCharts() {
  static std::vector<CAnalyzeChartView*> charts;
  return charts;
}

constexpr int kReportLeft = 2;
constexpr int kReportTop = 50;
constexpr int kButtonHeight = 23;
const wxColour kBarColour(192, 192, 192);
const wxColour kHeaderFill(236, 233, 216);
// DrawChart falls back on these widths too, when the control reports none.
constexpr int kColumnWidths[3] = {150, 150, 50};

}  // namespace

// Creates the choices, the save button, the hint and the table hidden; ShowChart,
// ShowChartWithChoices and ShowSecondAnalyzeHint each bring up their own set. The chart adds
// itself to LiveCharts last, once its controls exist.
CAnalyzeChartView::CAnalyzeChartView(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::AnalyzeChartView, [](UINT, WPARAM, LPARAM) { return LRESULT{0}; }) {
  SetBackgroundColour(*wxWHITE);
  for (int i = 0; i < 6; ++i) {
    choices_[i] = new wxRadioButton(this, kFirstChoiceId + i, Text(Analyze::kChartDimensions[i].caption),
                                    wxPoint(4, 4), wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    choices_[i]->Hide();
    choices_[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { OnDimensionChoice(i); });
  }
  choices_[0]->SetValue(true);
  save_ = new wxButton(this, kSaveId, Text("保存图片"), wxPoint(200, saveTop_), wxSize(80, kButtonHeight));
  save_->Hide();
  save_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSavePicture(); });
  hint_ = new CLabel(this, kHintId, Text("点击工具栏的二次分析，查看当前目录的文献分布"), wxPoint(4, 13),
                     wxSize(320, 20));
  hint_->SetBkColor(ControlRules::Rgb(255, 255, 255));
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  hint_->SetTextColor(ControlRules::Rgb(grey.Red(), grey.Green(), grey.Blue()));
  hint_->Hide();

  report_ = new wxDataViewCtrl(this, kReportId, wxPoint(kReportLeft, kReportTop), wxSize(282, 500),
                               wxDV_MULTIPLE | wxDV_ROW_LINES | wxBORDER_THEME);
  report_->AssociateModel(new CAnalyzeRecord(model_));
  // The control took its own reference in AssociateModel, so this gives up the one from new and
  // leaves the control to keep the model alive.
  report_->GetModel()->DecRef();
  report_->AppendTextColumn(Text("出版年"), 0, wxDATAVIEW_CELL_INERT, kColumnWidths[0], wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
  // The column created next takes ownership of the renderer. bar_ is kept just to set the range
  // later; until RefreshChart does so, the range is empty.
  bar_ = new CRecordItemProgress(kBarColour, 12, 0, 0);
  report_->AppendColumn(
      new wxDataViewColumn(Text("图示"), bar_, 1, kColumnWidths[1], wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE));
  report_->AppendTextColumn(Text("数量"), 2, wxDATAVIEW_CELL_INERT, kColumnWidths[2], wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
  report_->SetToolTip(Text("双击查看相应文献"));
  report_->Hide();
  report_->Bind(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, &CAnalyzeChartView::OnHeaderClick, this);
  report_->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &CAnalyzeChartView::OnActivated, this);
  report_->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &CAnalyzeChartView::OnContextMenu, this);
  Bind(wxEVT_SIZE, &CAnalyzeChartView::OnSize, this);
  LiveCharts().push_back(this);
}

CAnalyzeChartView::~CAnalyzeChartView() { std::erase(LiveCharts(), this); }

CAnalyzeChartView* CAnalyzeChartView::GetRegistered() {
  const HWND registered = GetRegisteredWindow(WindowNumbers::AnalyzeChartView);
  // The test of the registered handle keeps a null handle from matching a chart that has no window
  // handle of its own.
  for (CAnalyzeChartView* chart : LiveCharts())
    if (registered && chart->messages_.GetSafeHwnd() == registered) return chart;
  return nullptr;
}

// --- what the tree sends ---------------------------------------------------------

void CAnalyzeChartView::ShowRecords(const std::string& ids, int fieldId) {
  // Stored before counting, because AnalyzeByField counts records_ and not its argument.
  records_ = ids;
  AnalyzeByField(fieldId);
  if (fieldId != 0) {
    ShowChart();
    return;
  }
  // With field 0 the items are counted, but the chart is not brought up. The hint appears if the
  // tree allows a second analysis; otherwise the visible controls stay as they are.
  const CAnalyzeView* tree = CAnalyzeView::GetRegistered();
  if (tree && tree->CanSecondAnalyze()) ShowSecondAnalyzeHint();
}

void CAnalyzeChartView::AnalyzeByField(int fieldId) {
  int choice = Analyze::ChartChoiceOfField(fieldId);
  std::string caption;
  // A field that has no dimension, or is not among the chart's choices, falls back to the checked
  // choice. The caption then comes from that button, so the title and the counted dimension still
  // agree.
  if (const Analyze::StatisticsDimension* dimension = Analyze::DimensionByField(fieldId); dimension && choice >= 0) {
    caption = dimension->caption;
  } else {
    choice = CheckedChoice();
    caption = Utf8(choices_[choice]->GetLabel());
  }
  SetTitle(caption);
  LoadItems(choice, records_);
}

// The result is a valid index into choices_ in any case; it is 0 when no button is set.
int CAnalyzeChartView::CheckedChoice() const {
  for (int i = 0; i < 6; ++i)
    if (choices_[i]->GetValue()) return i;
  return 0;
}

void CAnalyzeChartView::LoadItems(int choice, const std::string& ids) {
  const Analyze::StatisticsDimension* dimension =
      Analyze::DimensionByField(Analyze::kChartDimensions[static_cast<std::size_t>(choice)].fieldId);
  Analyze::LeftOut leftOut;
  // The filter words and the removed values that the tree reports are kept out of the count.
  // Without a tree nothing is left out.
  if (const CAnalyzeView* tree = CAnalyzeView::GetRegistered()) {
    leftOut.insert(tree->GetFilterWords().begin(), tree->GetFilterWords().end());
    for (const std::string& removed : tree->GetSelectedRemovedValues()) leftOut.insert(removed);
  }
  // Declared outside the guarded block: if an exception is stopped there before the assignment, or
  // the id list is empty, this stays empty and the chart shows no rows instead of the former ones.
  Analyze::DimensionResults counted;
  CatchAtSite(CATCH_SITE(this), [&] {
    const Analyze::Ids records = FolIO::ParseIdList(ids);
    if (!records.empty())
      RunAnalyzeQuery(this, [&](const Analyze::AnalyzeCounter& counter) {
        counted = counter.CountRecords(*dimension, records, leftOut);
      });
  });
  std::vector<Analyze::ChartItem> items;
  items.reserve(counted.size());
  for (Analyze::DimensionResult& result : counted) items.push_back({std::move(result.value), result.count});
  // Field 27 is passed on as the year, which orders the chart by value, latest first; the other
  // fields are ordered by count.
  model_.SetItems(std::move(items), dimension->fieldId == 27);
  RefreshChart();
}

// The order matters: the model works out the largest count, the bar renderer takes it as its upper
// end, and only then are the rows drawn again.
void CAnalyzeChartView::RefreshChart() {
  model_.Refresh();
  bar_->SetRange(0, model_.BarScale());
  Populate();
}

void CAnalyzeChartView::Populate() {
  // The old sort mark is cleared before the new one is set. The mark is display only, as the rows
  // are sorted in the model.
  for (unsigned i = 0; i < report_->GetColumnCount(); ++i) report_->GetColumn(i)->UnsetAsSortKey();
  report_->GetColumn(static_cast<unsigned>(model_.SortColumn()))
      ->SetSortOrder(model_.SortDirection() == Analyze::AnalyzeChartModel::kAscending);
  // Rows are positions in the model's items, so after a sort or a removal an old selection would
  // point at other values.
  report_->UnselectAll();
  static_cast<CAnalyzeRecord*>(report_->GetModel())->Reset(static_cast<unsigned>(model_.Items().size()));
  report_->Refresh();
}

// An empty title leaves the present one in place. The title is more than decoration: while the
// choices are hidden, OnRowDblClick finds the dimension by it.
void CAnalyzeChartView::SetTitle(const std::string& title) {
  if (!title.empty()) report_->GetColumn(0)->SetTitle(Text(title));
}

// --- what is shown ---------------------------------------------------------------

void CAnalyzeChartView::HideControls() {
  for (wxRadioButton* choice : choices_) choice->Hide();
  save_->Hide();
  report_->Hide();
  hint_->Hide();
}

void CAnalyzeChartView::ShowChart() {
  for (wxRadioButton* choice : choices_) choice->Hide();
  save_->Show();
  report_->Show();
  hint_->Hide();
  // Without the choices the save button moves up, from 25 to 13. PlaceControls has to follow,
  // because it is what applies saveTop_.
  saveTop_ = 13;
  PlaceControls();
}

void CAnalyzeChartView::ShowChartWithChoices() {
  for (wxRadioButton* choice : choices_) choice->Show();
  save_->Show();
  report_->Show();
  hint_->Hide();
  saveTop_ = 25;
  PlaceControls();
}

void CAnalyzeChartView::ShowSecondAnalyzeHint() {
  for (wxRadioButton* choice : choices_) choice->Hide();
  save_->Hide();
  report_->Hide();
  // PlaceControls is not needed here, as the hint keeps the position it got in the constructor.
  hint_->Show();
}

void CAnalyzeChartView::OnSize(wxSizeEvent& event) {
  // Skip lets the panel's own size handling run as well.
  event.Skip();
  PlaceControls();
}

void CAnalyzeChartView::PlaceControls() {
  const wxSize client = GetClientSize();
  // The choices side by side, each as wide as its caption needs; those
  // that do not fit go on a second line, left of the save button.
  int x = 4;
  int y = 4;
  for (wxRadioButton* choice : choices_) {
    const wxSize best = choice->GetBestSize();
    // The test x > 4 keeps a button that is too wide from wrapping off an empty line, and y == 4
    // allows a single wrap. In a client area 300 wide, a button at 250 that needs 60 would end at
    // 310, past 298, and moves to (4, 27).
    if (x > 4 && x + best.x > client.x - 2 && y == 4) {
      x = 4;
      y = 27;
    }
    choice->SetSize(x, y, best.x, best.y);
    x += best.x + 2;
  }
  // In a panel narrower than 286 the save button stops moving left: at its width of 80 it stays at
  // 286 - 2 - 80 = 204.
  const int width = std::max(client.x, 286);
  const wxSize button = save_->GetSize();
  save_->SetSize(width - 2 - button.x, saveTop_, button.x, kButtonHeight);
  // A panel smaller than the margins would give zero or negative sizes, and wx reads -1 as
  // "default", so 1 is the least.
  report_->SetSize(kReportLeft, kReportTop, std::max(1, client.x - 2 - kReportLeft),
                   std::max(1, client.y - 2 - kReportTop));
}

// --- the user's commands ----------------------------------------------------------

void CAnalyzeChartView::OnDimensionChoice(int choice) {
  // LoadItems does not touch the title, so it is set here for the new dimension; the records stay
  // the same.
  SetTitle(Utf8(choices_[choice]->GetLabel()));
  wxBusyCursor busy;
  LoadItems(choice, records_);
}

void CAnalyzeChartView::OnHeaderClick(wxDataViewEvent& event) {
  OnColumnClick(event.GetColumn());
}

void CAnalyzeChartView::OnColumnClick(int column) {
  // Populate uses the sort column as an index into the table's columns, so a number outside 0 to 2
  // must not reach the model.
  if (column < 0 || column > 2) return;
  model_.ColumnClick(column);
  Populate();
}

// The rows come in the order the control lists the selection, so callers that remove rows sort
// them first.
std::vector<int> CAnalyzeChartView::SelectedRows() const {
  wxDataViewItemArray selected;
  report_->GetSelections(selected);
  std::vector<int> rows;
  const auto* model = static_cast<const CAnalyzeRecord*>(report_->GetModel());
  for (const wxDataViewItem& item : selected) rows.push_back(static_cast<int>(model->GetRow(item)));
  return rows;
}

void CAnalyzeChartView::OnContextMenu(wxDataViewEvent& event) {
  if (!event.GetItem().IsOk()) return;
  wxMenu menu;
  menu.Append(kRemoveAnalyze, Text("移除分析"));
  menu.Append(kRemoveAndFilter, Text("移除分析并添加到过滤词列表"));
  // A menu closed without a choice returns a number that matches neither command, so nothing
  // happens.
  const int chosen = report_->GetPopupMenuSelectionFromUser(menu);
  if (chosen == kRemoveAnalyze) OnRemoveAnalyze();
  if (chosen == kRemoveAndFilter) OnRemoveAndFilter();
}

void CAnalyzeChartView::OnRemoveAnalyze() {
  std::vector<int> rows = SelectedRows();
  // Last row first, since each removal shifts the rows below it: with 2 and 5 selected, 5 goes
  // first and 2 still means the same item.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  CAnalyzeView* tree = CAnalyzeView::GetRegistered();
  for (const int row : rows) {
    if (row < 0 || row >= static_cast<int>(model_.Items().size())) continue;
    // The tree is told before the row is removed, because the name is read from that row.
    if (tree) tree->RemoveValue(model_.Items()[static_cast<std::size_t>(row)].name);
    model_.RemoveRows({row});
  }
  // Populate and not RefreshChart: the order picked by the user stays, and so does the bar scale,
  // so the remaining bars keep their lengths even if the largest row has gone.
  Populate();
}

void CAnalyzeChartView::OnRemoveAndFilter() {
  Analyze::AnalyzeSettingsFile file;
  // If the settings cannot be loaded, the command ends here and the rows stay. A failed save below
  // only shows a message, and the rows are still removed.
  if (!file.Load(Analyze::AnalyzeSettingsFile::DefaultPath())) return;
  std::vector<int> rows = SelectedRows();
  std::sort(rows.begin(), rows.end(), std::greater<>());
  std::vector<std::string> names;
  // The names are collected before OnRemoveAnalyze, which takes these rows out of the model.
  for (const int row : rows)
    if (row >= 0 && row < static_cast<int>(model_.Items().size()))
      names.push_back(model_.Items()[static_cast<std::size_t>(row)].name);
  file.AddFilterWords(names);
  if (!file.Save())
    ShowMessageBox("", "无法保存文献分析设置：" + file.GetPath().string(), "", this, kCaptionError,
                   MB_OK | MB_ICONERROR);
  OnRemoveAnalyze();
}

void CAnalyzeChartView::OnActivated(wxDataViewEvent& event) {
  if (!event.GetItem().IsOk()) return;
  OnRowDblClick(static_cast<int>(static_cast<const CAnalyzeRecord*>(report_->GetModel())->GetRow(event.GetItem())));
}

void CAnalyzeChartView::OnRowDblClick(int row) {
  if (row < 0 || row >= static_cast<int>(model_.Items().size())) return;
  const std::string name = model_.Items()[static_cast<std::size_t>(row)].name;
  const CAnalyzeView* tree = CAnalyzeView::GetRegistered();
  const Analyze::AnalyzeMode mode = tree ? tree->GetMode() : Analyze::AnalyzeMode::kNone;
  Analyze::Ids ids;
  CatchAtSite(CATCH_SITE(this), [&] {
    // In these two modes a row stands for a top node of the tree, and the query uses that node's
    // number instead of records_. The tree pointer is not null here, because without a tree the
    // mode is kNone.
    if (mode == Analyze::AnalyzeMode::kCustomMarks || mode == Analyze::AnalyzeMode::kClassLabels) {
      const int data = tree->FindTopNodeDataByName(name);
      RunAnalyzeQuery(this, [&](const Analyze::AnalyzeCounter& counter) {
        ids = mode == Analyze::AnalyzeMode::kCustomMarks ? counter.MarkRecords(data) : counter.ClassLabelRecords(data);
      });
      return;
    }
    const Analyze::StatisticsDimension* dimension = nullptr;
    const int checked = CheckedChoice();
    // The checked button counts only while it is visible. ShowChart hides the buttons, and
    // AnalyzeByField can chart a field without checking its button, so the title of column 0 names
    // the dimension then.
    if (choices_[checked]->IsShown())
      dimension = Analyze::DimensionByField(Analyze::kChartDimensions[static_cast<std::size_t>(checked)].fieldId);
    else
      dimension = Analyze::DimensionByCaption(Utf8(report_->GetColumn(0)->GetTitle()));
    if (!dimension) return;
    // The search stays within the charted records, so the list holds records of this value from
    // that set and not from the whole library.
    const Analyze::Ids records = FolIO::ParseIdList(records_);
    RunAnalyzeQuery(this, [&](const Analyze::AnalyzeCounter& counter) {
      ids = counter.ValueRecordsAmong(*dimension, records, name);
    });
  });
  // Nothing found: the list keeps what it shows, as the tree's queries do.
  if (ids.empty()) return;
  SendMessage(GetRegisteredWindow(WindowNumbers::LiteratureDlg), LibraryMessages::WM_SELECT_TAB, 0, 1);
  ListShowRequest request;
  request.kind = ListShowRequest::kIdList;
  request.force = 1;
  request.tab = -1;
  // No record becomes current: the rows are only listed.
  request.selectRecord = -1;
  request.notifyWindow = GetSafeHwnd();
  request.idList = FolIO::JoinIds(ids);
  // SendMessage returns after the receiver has handled the message, which is why a request on the
  // stack can be passed by address. Posting it would leave the receiver with a dangling pointer.
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request));
}

// --- the picture --------------------------------------------------------------------

void CAnalyzeChartView::OnSavePicture() {
  wxFileDialog dialog(this, wxEmptyString, wxEmptyString, wxEmptyString, Text("位图文件(*.bmp)|*.bmp"),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return;
  std::filesystem::path path(Utf8(dialog.GetPath()));
  // A name typed without an extension gets .bmp; an extension the user typed is kept, though the
  // content is a bitmap either way.
  if (!path.has_extension()) path += ".bmp";
  wxBusyCursor busy;
  if (!SavePicture(path))
    ShowMessageBox("", "无法保存图片：" + path.string(), "", this, kCaptionError, MB_OK | MB_ICONERROR);
}

// Draws from the model instead of copying the screen, so rows scrolled out of view are in the
// picture, up to kPictureRows. The column widths, titles and total width follow the table on
// screen.
wxBitmap CAnalyzeChartView::DrawChart() const {
  using Model = Analyze::AnalyzeChartModel;
  const auto& items = model_.Items();
  int columnsWidth = 0;
  std::vector<int> lefts;
  std::vector<int> widths;
  for (unsigned i = 0; i < report_->GetColumnCount(); ++i) {
    lefts.push_back(columnsWidth);
    // A report not laid out yet answers no width: its columns' own then.
    const int shown = report_->GetColumn(i)->GetWidth();
    widths.push_back(shown > 0 ? shown : kColumnWidths[i]);
    columnsWidth += widths.back();
  }
  const int width = std::max(report_->GetClientSize().x, columnsWidth);
  const int rows = std::min(static_cast<int>(items.size()), Model::kPictureRows);
  const int rowHeight = Model::kPictureRowHeight;
  const int headerHeight = rowHeight;
  wxBitmap bitmap(width, Model::PictureHeight(rows), 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(wxFont(wxFontInfo(10).FaceName(Text("宋体"))));
  dc.SetBackgroundMode(wxTRANSPARENT);
  dc.SetTextForeground(*wxBLACK);
  dc.SetPen(wxPen(kBarColour, 1));
  // The header takes the first band of 19 pixels, so row r begins at (r + 1) × 19, and its line
  // runs along that upper edge.
  for (int r = 0; r < rows; ++r) dc.DrawLine(0, (r + 1) * rowHeight, width, (r + 1) * rowHeight);
  for (std::size_t c = 0; c < lefts.size(); ++c) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kHeaderFill));
    // The fill ends at 17 of the 19 pixels, which leaves the line below the header visible.
    dc.DrawRectangle(lefts[c], 0, widths[c], headerHeight - 2);
    dc.DrawText(report_->GetColumn(static_cast<unsigned>(c))->GetTitle(), lefts[c] + 2, 2);
  }
  dc.SetBrush(wxBrush(kBarColour));
  for (int r = 0; r < rows; ++r) {
    const Analyze::ChartItem& item = items[static_cast<std::size_t>(r)];
    const wxRect nameCell(lefts[0], (r + 1) * rowHeight, widths[0], rowHeight);
    dc.DrawLabel(Text(item.name), nameCell, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    if (lefts.size() > 2) {
      // The bar starts 3 pixels below the row's top and is 11 high: for row 0 the band begins at
      // 19 and the bar at 22. It has no outline, as the transparent pen from the header loop is
      // still selected.
      dc.DrawRectangle(lefts[1], r * rowHeight + 22, Model::PictureBarWidth(widths[1], item.count, model_.BarScale()),
                       headerHeight - 8);
      dc.DrawText(wxString::Format("%d", item.count), lefts[2] + 2, r * rowHeight + 21);
    }
  }
  // The bitmap has to be released from the drawing context before the caller converts it to an
  // image.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

bool CAnalyzeChartView::SavePicture(const std::filesystem::path& path) const {
  wxImage image = DrawChart().ConvertToImage();
  image.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
  // Encoded in memory first, so an image that cannot be encoded returns false before the target
  // file is touched.
  wxMemoryOutputStream bytes;
  {
    // Keeps wx from reporting the error itself; OnSavePicture shows its own message when this
    // returns false.
    wxLogNull quiet;
    if (!image.SaveFile(bytes, wxBITMAP_TYPE_BMP)) return false;
  }
  std::vector<char> data(bytes.GetSize());
  bytes.CopyTo(data.data(), data.size());
  // Written beside the target and renamed over it: a picture that cannot
  // be written leaves an existing file whole.
  return Platform::ReplaceFileAtomically(path, std::string_view(data.data(), data.size()));
}
