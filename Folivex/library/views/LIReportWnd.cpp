#include "Folivex/library/views/LIReportWnd.h"

#include <set>
#include <optional>

#include <gtk/gtk.h>

#include "Folivex/core/IRecordEditorState.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/records/ListShowRequest.h"
#include "Folivex/library/views/LibraryImages.h"
#include "Folivex/library/views/LibraryToolHooks.h"
#include "Folivex/library/views/ListDropTarget.h"
#include "Folivex/library/views/PrintHtmlCtrl.h"
#include "Folivex/ui/CommandRouting.h"
#include "SRC/CatchSite.h"

#include <wx/imaglist.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <span>

#include <wx/utils.h>

using namespace LibraryMessages;

namespace {

// The list as the library tools read it.
class ToolList final : public IToolList {
 public:
  explicit ToolList(CLIReportWnd& list) : list_(list) {}
  int GetRowCount() const override { return list_.GetShownCount(); }
  std::vector<int> GetSelectedRows() const override { return list_.GetSelectedRows(); }
  int GetSelectedCount() const override { return list_.GetSelectedItemCount(); }
  std::int32_t GetRecordId(int row) const override { return list_.GetRecordId(row); }
  std::vector<std::int32_t> GetSelectedRecordIds() const override {
    std::vector<std::int32_t> ids;
    list_.CollectRows(list_.GetSelectedRows(), ids);
    return ids;
  }
  std::int32_t GetSourceNodeCode() const override { return list_.GetSourceNodeCode(); }
  wxWindow* Window() const override { return &list_; }
  void ClassLabelsChanged() override {
    CatchAtSite(CATCH_SITE(&list_), [&] { list_.LoadClassLabels(); });
    list_.Refresh();
    const int focused = list_.GetFocusedRow();
    if (focused >= 0) list_.ShowRowRecord(focused, true);
  }

 private:
  CLIReportWnd& list_;
};

// The row timer: a keyboard walk through the list makes only the row where
// it stops current.
constexpr int kRowTimerMs = 500;
constexpr int kNoRestore = -2;
constexpr int kDefaultNumberWidth = 35;
constexpr int kIconColumnWidth = 20;
// What a cell needs beside its text: the list's margins and a pixel to spare,
// so that no number is cut to "…".
constexpr int kCellPadding = 14;
constexpr const char* kNumberColumnSection = "NumColumn";
constexpr const char* kThemeSection = "Face";

CComPtr<ITemplates> Types() { return GetSysManager()->m_pTemplates; }
CComPtr<ITemplate> GeneralType() { return GetSysManager()->m_pCurTemplate; }

std::vector<CLIReportWnd*>& LiveLists() {
  static std::vector<CLIReportWnd*> lists;
  return lists;
}

template <class T>
T* FromWParam(WPARAM wParam) {
  return reinterpret_cast<T*>(wParam);
}

}  // namespace

CLIReportWnd::CLIReportWnd(wxWindow* parent, wxWindowID id, Platform::Profile profile)
    : CReportControl(parent, id),
      profile_(std::move(profile)),
      cells_(*this, Types(), GeneralType()),
      rowTimer_(this),
      messages_(this, WindowNumbers::LIReportWnd,
                [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  LiveLists().push_back(this);
  SetListWindow(messages_.GetSafeHwnd());

  CatchAtSite(CATCH_SITE(this), [&] {
    images_ = MakeListRowImages();
    SetImageList(images_.get(), wxIMAGE_LIST_SMALL);
    CSysManager* manager = GetSysManager();
    databaseToken_ = ListenerToken(
        manager, manager->AddListener(kDatabaseOpened, this, &CLIReportWnd::OnDatabaseOpened), kDatabaseOpened);

    COperateConfig& config = GetOperateConfig();
    tagListColor colors;
    config.GetListColor(colors);
    GetPaintManager().SetListColor(colors);
    tagFontInfo font;
    config.GetFontInfo("LIST", font);
    OnFont("LIST", font);
    tagReadMark marks;
    config.GetReadMark(marks);
    OnReadMark(marks);
    tagLiteratureList header;
    config.GetLiteratureList(header);
    ReinitColumn(header.Num, header.ReadMark, header.Abstract);
    cellTips_ = header.FullText;
    ApplyTheme(profile_.GetProfileInt(kThemeSection, "Theme", 1));

    configListeners_ = {
        {kConfigLiteratureList, config.AddListener(kConfigLiteratureList, this, &CLIReportWnd::OnListHeaderChanged)},
        {kConfigListColor, config.AddListener(kConfigListColor, this, &CLIReportWnd::OnListColor)},
        {kConfigFont, config.AddListener(kConfigFont, this, &CLIReportWnd::OnFont)},
        {kConfigReadMark, config.AddListener(kConfigReadMark, this, &CLIReportWnd::OnReadMark)},
    };
  });
  Bind(wxEVT_LIST_ITEM_FOCUSED, &CLIReportWnd::OnFocused, this);
  Bind(wxEVT_LIST_ITEM_SELECTED, &CLIReportWnd::OnSelectionEvent, this);
  Bind(wxEVT_LIST_ITEM_DESELECTED, &CLIReportWnd::OnSelectionEvent, this);
  if (wxWindow* rows = RowsWindow()) {
    rows->Bind(wxEVT_CHAR, &CLIReportWnd::OnRowsInput, this);
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN})
      rows->Bind(type, &CLIReportWnd::OnRowsInput, this);
  }
  Bind(wxEVT_TIMER, &CLIReportWnd::OnRowTimer, this, rowTimer_.GetId());
  if (wxWindow* rows = RowsWindow()) rows->Bind(wxEVT_MOTION, &CLIReportWnd::OnMotion, this);
  Bind(wxEVT_LIST_KEY_DOWN, &CLIReportWnd::OnKeyDown, this);
  Bind(wxEVT_LIST_COL_CLICK, &CLIReportWnd::OnColumnClickEvent, this);
  Bind(wxEVT_LIST_COL_RIGHT_CLICK, [this](wxListEvent& event) { OnColumnRClick(ScreenToClient(wxGetMousePosition())); event.Skip(false); });
  Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& event) {
    event.Skip();
    const int column = event.GetColumn();
    CallAfter([this, column] { AfterHeaderResized(column); });
  });
  Bind(wxEVT_SIZE, &CLIReportWnd::OnSizeFit, this);
  // The vertical bar's coming or going changes the rows' width; the list's
  // size event can come before the toolkit counts the bar's place, and none
  // follows. The bar's own map and unmap say when it has.
  if (GTK_IS_SCROLLED_WINDOW(GetHandle()))
    for (const char* signal : {"map", "unmap"})
      g_signal_connect(gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(GetHandle())), signal,
                       G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         auto* list = static_cast<CLIReportWnd*>(self);
                         list->CallAfter([list] { list->FitToClientWidth(); });
                       }),
                       this);
  Bind(wxEVT_LIST_BEGIN_DRAG, &CLIReportWnd::OnBeginDragEvent, this);
  if (wxWindow* rows = RowsWindow()) {
    rows->Bind(wxEVT_LEFT_DOWN, &CLIReportWnd::OnItemClick, this);
    rows->Bind(wxEVT_RIGHT_UP, &CLIReportWnd::OnRightClick, this);
    rows->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
      event.Skip();
      int flags = 0;
      const long row = HitTest(event.GetPosition(), flags);
      OnListDblClick(static_cast<int>(row), ColumnAt(event.GetPosition().x));
    });
  }
  SetDropTarget(new ListDropTarget);
  // The list is the frame's active view from the moment it has the focus
  // until another view takes it.
  for (wxWindow* window : {static_cast<wxWindow*>(this), RowsWindow()})
    if (window) window->Bind(wxEVT_SET_FOCUS, &CLIReportWnd::OnSetFocus, this);
}

CLIReportWnd::~CLIReportWnd() {
  printControl_.reset();
  if (GTK_IS_SCROLLED_WINDOW(GetHandle()))
    g_signal_handlers_disconnect_by_data(gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(GetHandle())), this);
  // The toolkit still reports on its rows while it takes them down: no
  // handler of this object may run then.
  Unbind(wxEVT_LIST_ITEM_FOCUSED, &CLIReportWnd::OnFocused, this);
  Unbind(wxEVT_LIST_ITEM_SELECTED, &CLIReportWnd::OnSelectionEvent, this);
  Unbind(wxEVT_LIST_ITEM_DESELECTED, &CLIReportWnd::OnSelectionEvent, this);
  if (wxWindow* rows = RowsWindow()) {
    rows->Unbind(wxEVT_CHAR, &CLIReportWnd::OnRowsInput, this);
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN})
      rows->Unbind(type, &CLIReportWnd::OnRowsInput, this);
  }
  if (wxWindow* rows = RowsWindow()) rows->Unbind(wxEVT_MOTION, &CLIReportWnd::OnMotion, this);
  for (wxWindow* window : {static_cast<wxWindow*>(this), RowsWindow()})
    if (window) window->Unbind(wxEVT_SET_FOCUS, &CLIReportWnd::OnSetFocus, this);
  rowTimer_.Stop();
  SaveDisplayInfo();
  for (const auto& [kind, node] : configListeners_) GetOperateConfig().RemoveListener(kind, node);
  databaseToken_.Remove();
  std::erase(LiveLists(), this);
}

CLIReportWnd* CLIReportWnd::GetRegistered() {
  const HWND registered = GetRegisteredWindow(WindowNumbers::LIReportWnd);
  for (CLIReportWnd* list : LiveLists())
    if (registered && list->messages_.GetSafeHwnd() == registered) return list;
  return nullptr;
}

// --- messages ----------------------------------------------------------------

LRESULT CLIReportWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHOW_RECORDS:
      return OnShowReocrd(FromWParam<const ListShowRequest>(wParam));
    case WM_PASTE_RECORDS:
      if (const auto* request = FromWParam<const RecordPasteRequest>(wParam)) FileRecords(*request);
      return 0;
    case WM_SELECT_CATEGORY:
      OnTabSelect(static_cast<int>(wParam));
      return 0;
    case WM_LIST_COUNT_CHANGED:
      // The sort's worker holds the rows: the change waits for its end, so
      // that this thread never waits for them while the wait box is due.
      if (sorting_) {
        const bool selectPending = lParam == 1 || (heldCountChange_ && heldCountChange_->second);
        heldCountChange_.emplace(wParam, selectPending);
        return 0;
      }
      OnCountChanged(wParam, lParam == 1);
      return 0;
    case WM_RECORD_SAVED:
      OnUpdateRecord(wParam == 1, static_cast<std::int32_t>(lParam));
      return 0;
    case WM_SELECT_RECORD:
      SelectRecord(static_cast<std::int32_t>(wParam), lParam != 0);
      return 0;
    case WM_ACTIVATE_PAGE:
      OnActivatePage();
      return 0;
    case WM_RELOAD_LIST: {
      const int focused = GetFocusedRow();
      if (focused >= 0) restore_ = GetRecordId(focused);
      restoreStart_ = 0;
      // A row still selected from before would count as the user's choice
      // made while the rows come again (and drop the restore), when the
      // load ends before its first refresh.
      ClearSelection();
      Reload();
      return 0;
    }
    case WM_QUICK_SEARCH:
      if (!IsLoaded()) {
        wxMessageBox(wxString::FromUTF8("记录还未全部加载，现在不能进行快速检索，请稍候再试！"),
                     wxString::FromUTF8("消息"), wxOK | wxICON_INFORMATION, this);
      } else if (const auto* text = FromWParam<const std::string>(wParam)) {
        SetSearchText(*text);
      }
      return 0;
    case WM_FACTORS_RELOADED:
      RefreshFactors();
      Refresh();
      return 0;
    case WM_THEME_CHANGED:
      ApplyTheme(static_cast<int>(wParam));
      return 0;
    case WM_COMMAND:
    case WM_UPDATE_COMMAND_UI:
      // The commands that open a library tool (duplicates, class labels)
      // are the tools' to decide.
      if (const auto& tools = GetLibraryToolHooks().listMessage) {
        ToolList list(*this);
        if (const LRESULT tool = tools(list, message, wParam)) return tool;
      }
      if (message == WM_UPDATE_COMMAND_UI) return OnUpdateCommand(static_cast<int>(wParam));
      return OnCommand(static_cast<int>(wParam)) ? 1 : 0;
    case WM_RESTORE_ALL_RECORDS:
      return OnResumeAllRecord();
    case WM_FOLDER_REMOVED:
      OnFolderRemoved(static_cast<std::int32_t>(wParam));
      return 0;
    case WM_SET_RECORD_READ:
      OnSetReaded(static_cast<std::int32_t>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_RECORD_ADJUNCTS_CHANGED: {
      const auto liid = static_cast<std::int32_t>(wParam);
      CatchAtSite(CATCH_SITE(this), [&] { RefreshAdjunctMarks(liid); });
      Refresh();
      return 0;
    }
    case WM_PRINT_LIST:
      OnMsgPrint(wParam);
      return 0;
    case WM_GET_EXPORT_RECORDSET:
      OnMsgGetRecordset(FromWParam<RecordsetRequest>(wParam));
      return 0;
    case WM_GET_SELECTED_IDS:
    case WM_GET_LISTED_IDS: {
      std::vector<int> rows;
      if (message == WM_GET_SELECTED_IDS) {
        rows = GetSelectedRows();
      } else {
        rows.resize(static_cast<std::size_t>(GetShownCount()));
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
      }
      if (rows.empty()) return 0;
      if (auto* ids = FromWParam<std::string>(wParam)) *ids = GetIdListText(rows);
      if (auto* count = reinterpret_cast<int*>(lParam)) *count = static_cast<int>(rows.size());
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT CLIReportWnd::OnShowReocrd(const ListShowRequest* request) {
  if (!request) return 0;
  if (IRecordEditorState* editor = RecordEditorState::Get()) editor->SetWordNotifyFlag(request->wordNotify);
  // The current record is let go first: the user may keep it.
  if (request->selectRecord >= 0 && !ShowRecordAt(-1, false, true)) return 0;
  if (request->tab != -1)
    SendMessage(GetRegisteredWindow(WindowNumbers::LiteratureDlg), WM_SELECT_TAB, static_cast<WPARAM>(request->tab));
  SetNotifyWindow(request->notifyWindow);
  restore_ = request->selectRecord;
  restoreStart_ = 0;
  ClearSelection();
  // A request that cannot be shown answers 0, so the tree puts its
  // selection back instead of showing a node whose records are not listed.
  std::optional<ShowRequestContext> context;
  const bool loaded = CatchAtSite(
      CATCH_SITE(this),
      [&] {
        context.emplace(ShowRequestContext::Current());
        LoadShowRequest(*this, *request, *context);
        return true;
      },
      false);
  if (!loaded) return 0;
  if (request->kind == ListShowRequest::kNode)
    CatchAtSite(CATCH_SITE(this),
                [&] { ShowSortColumn(RestoreFolderSort(*this, context->database.Get(), request->nodeCode)); });
  return 1;
}

void CLIReportWnd::OnCountChanged(WPARAM generation, bool selectPending) {
  // A refresh of a load that a newer one replaced brings nothing.
  if (generation != GetLoadGeneration()) return;
  OnChangeCount();
  if (selectPending) SelectPendingRows();
}

void CLIReportWnd::OnChangeCount() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const int selected = GetSelectedItemCount();
    const int rows = GetShownCount();
    const int before = GetItemCount();
    // While a load only adds rows the view keeps its scroll position and
    // selection; anything else shows the list anew.
    const bool grown = rows > 0 && before > 0 && rows >= before;
    if (!grown) ClearSelection();
    SetItemCount(rows);
    FitColumnMinimums(rows);
    Refresh();
    if (rows == 0) {
      currentRow_ = -1;
      // Every load starts from no rows: the record view keeps its record
      // (and its pane) until the load ends without any.
      if (IsLoaded()) ShowRecordAt(-1, true, true);
      return;
    }
    // The end of a load sorts the rows listed before it by the folder's
    // order: the row made current holds another record now.
    const std::uint64_t order = GetOrderChanges();
    const bool moved = order != orderSeen_;
    orderSeen_ = order;
    if (restore_ < 0 || (selected > 0 && grown)) {
      restore_ = kNoRestore;
      restoreStart_ = 0;
      if (moved) KeepCurrentRecordInPlace();
      return;
    }
    // The rows searched already may have moved past where the search goes on.
    if (moved) restoreStart_ = 0;
    const bool firstRow = restore_ == 0;
    const int row = firstRow ? 0 : FindRowIndexFrom(restore_, restoreStart_);
    if (row < 0) {
      restoreStart_ = rows;
      return;
    }
    restore_ = kNoRestore;
    restoreStart_ = 0;
    FocusRow(row);
    if (ShowRowRecord(row, true) && firstRow) firstRowShown_ = true;
  });
}

void CLIReportWnd::KeepCurrentRecordInPlace() {
  if (currentRow_ < 0 || currentRecord_ == 0) return;
  // The first row a load showed by itself, nobody's choice, gives way to
  // the first row of the order; a record the user chose is followed to
  // where it went, as after the user's own sort.
  if (firstRowShown_) {
    FocusRow(0);
    if (GetRecordId(0) == currentRecord_) {
      currentRow_ = 0;
    } else if (ShowRowRecord(0, true)) {
      firstRowShown_ = true;
    }
    return;
  }
  const int row = FindRowIndex(currentRecord_);
  if (row < 0) return;
  FocusRow(row);
  currentRow_ = row;
}

void CLIReportWnd::SelectWhenLoaded(std::vector<std::int32_t> liids) { selectWhenLoaded_ = std::move(liids); }

void CLIReportWnd::SelectPendingRows() {
  if (selectWhenLoaded_.empty()) return;
  std::vector<std::int32_t> wanted = std::move(selectWhenLoaded_);
  selectWhenLoaded_.clear();
  std::sort(wanted.begin(), wanted.end());
  const int rows = GetItemCount();
  std::vector<bool> chosen(static_cast<std::size_t>(rows));
  int count = 0;
  for (int row = 0; row < rows; ++row)
    if (std::binary_search(wanted.begin(), wanted.end(), GetRecordId(row))) {
      chosen[static_cast<std::size_t>(row)] = true;
      ++count;
    }
  // The selection keeps the rows that differ from its default: when most
  // rows are chosen (an import into a new folder, the last import's list),
  // all are selected at once and the few others taken out; otherwise the
  // few chosen are selected. Either way it ends with the fewer rows of the
  // two in it, and every later question of the selection stays cheap.
  const bool most = count * 2 > rows;
  if (most) SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  for (int row = 0; row < rows; ++row)
    if (chosen[static_cast<std::size_t>(row)] != most)
      SetItemState(row, most ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  // Rows selected one by one are reported by the toolkit; all at once not.
  if (most) SelectionSet(static_cast<int>(std::find(chosen.begin(), chosen.end(), true) - chosen.begin()));
}

void CLIReportWnd::OnTabSelect(int category) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const int previous = currentRow_;
    SelectCategory(category);
    if (GetShownCount() == 0) {
      ShowRecordAt(-1, true, true);
      return;
    }
    FocusRow(0);
    if (!ShowRecordAt(0, true, true) && previous >= 0 && previous < GetItemCount()) {
      FocusRow(previous);
      currentRow_ = previous;
    }
  });
}

void CLIReportWnd::OnUpdateRecord(bool wasNew, std::int32_t liid) {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (!wasNew) {
      ReloadRecord(liid);
      Refresh();
      return;
    }
    CLIRecords::AddRecord(liid);
    SetItemCount(GetShownCount());
    const int row = FindRowIndex(liid);
    if (row >= 0) {
      FocusRow(row);
      currentRow_ = row;
      currentRecord_ = liid;
    }
    Refresh();
  });
}

void CLIReportWnd::SelectRecord(std::int32_t liid, bool show) {
  const int row = FindRowIndex(liid);
  if (row < 0) return;
  FocusRow(row);
  if (show) ShowRowRecord(row, true);
}

void CLIReportWnd::OnActivatePage() {
  SetFocus();
  RecordChangeRequest request;
  request.show = 1;
  request.sourceNode = GetSourceNodeCode();
  if (GetShownCount() > 0) {
    int row = GetFocusedRow();
    if (row < 0) {
      row = 0;
      FocusRow(row);
    }
    request.kind = RecordChangeRequest::kRecordId;
    request.recordId = GetRecordId(row);
  }
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), WM_RECORD_CHANGED, reinterpret_cast<WPARAM>(&request));
  if (request.record) request.record->Release();
}

void CLIReportWnd::OnDatabaseOpened(IUserTable*) {
  cells_.SetTypes(Types(), GeneralType());
  Clear();
  ClearSelection();
  SetItemCount(GetShownCount());
  Refresh();
  ShowRecordAt(-1, false, true);
}

// --- the current record ------------------------------------------------------

LRESULT CLIReportWnd::ShowRecordAt(int row, bool show, bool askSave) {
  const LRESULT tab = SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), TCM_GETCURSEL);
  // The note shown in the notes tab is offered for saving before anything
  // moves: 取消 there keeps the record.
  if (askSave && tab == 2 && SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), WM_CAN_LEAVE_RECORD) == 0)
    return 0;
  RecordChangeRequest request;
  const std::int32_t liid = row >= 0 ? GetRecordId(row) : 0;
  const std::int32_t previousRecord = currentRecord_;
  currentRecord_ = liid;
  firstRowShown_ = false;
  request.kind = row >= 0 ? RecordChangeRequest::kRecordId : RecordChangeRequest::kNoRecord;
  request.recordId = liid;
  request.show = show ? 1 : 0;
  request.askSave = askSave ? 1 : 0;
  request.sourceNode = GetSourceNodeCode();
  currentRow_ = row;

  // Without a page frame there is no record being edited to keep. The
  // frame asks the editor and the note dialog before anything moves; a
  // refusal keeps every window on the record it shows.
  const HWND frame = GetRegisteredWindow(WindowNumbers::LIFrameWnd);
  const LRESULT answer = frame ? SendMessage(frame, WM_RECORD_CHANGED, reinterpret_cast<WPARAM>(&request)) : 1;
  if (request.record) request.record->Release();
  if (!answer) {
    // The user kept the record being edited: it is still the one shown.
    currentRecord_ = previousRecord;
    return 0;
  }

  if (tab == 2)
    SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), WM_RECORD_CHANGED, static_cast<WPARAM>(liid));
  else if (tab > 2)
    SendMessage(GetRegisteredWindow(WindowNumbers::AdjunctWnd), WM_RECORD_CHANGED, static_cast<WPARAM>(liid));
  SendMessage(GetRegisteredWindow(WindowNumbers::NoteDlg), WM_RECORD_CHANGED, static_cast<WPARAM>(liid));
  return answer;
}

LRESULT CLIReportWnd::ShowRowRecord(int row, bool show) {
  const int previous = currentRow_;
  const LRESULT answer = ShowRecordAt(row, show, true);
  if (!answer) {
    currentRow_ = previous;
    if (previous >= 0 && previous < GetItemCount()) FocusRow(previous);
  }
  return answer;
}

std::string CLIReportWnd::GetSortText() const { return FormatFolderSortText(GetCurrentSort()); }

// --- rows ----------------------------------------------------------------------

void CLIReportWnd::GetItemMetrics(int row, int column, ReportItemMetrics& metrics) const {
  if (sorting_) return;
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  metrics = cells_.GetItemMetrics(row, columns_[static_cast<std::size_t>(column)]);
}

bool CLIReportWnd::IsRowBold(int row) const {
  return !sorting_ && cells_.GetItemMetrics(row, kReadMarkIconField).bold;
}

void CLIReportWnd::OnCurrentListChanged() {
  SetItemCount(GetShownCount());
  Refresh();
}

std::vector<int> CLIReportWnd::GetSelectedRows() const {
  std::vector<int> rows;
  for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
       item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows.push_back(static_cast<int>(item));
  return rows;
}

int CLIReportWnd::NextSelectedRow(int row) const {
  const int rows = GetItemCount();
  const int selected = GetSelectedItemCount();
  if (selected == 0) return -1;
  if (selected == rows) return row + 1 < rows ? row + 1 : -1;
  // The control finds a selected row by asking each row after `row` in
  // turn (13 ms over 300,000 rows).
  if (row < 0) return FirstSelectedRow();
  return static_cast<int>(GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

int CLIReportWnd::FirstSelectedRow() const {
  const int rows = GetItemCount();
  const int selected = GetSelectedItemCount();
  if (selected == 0) return -1;
  const int focused = GetFocusedRow();
  const bool focusedSelected = focused >= 0 && GetItemState(focused, wxLIST_STATE_SELECTED);
  // A single selected row is nearly always the focused one, asked alone.
  if (selected == 1 && focusedSelected) {
    rangeSelected_ = false;
    return firstSelectedFloor_ = focused;
  }
  // After a range from the toolkit's anchor to the focused row: the run of
  // selected rows the focused row stands in reaches back to the anchor at
  // least. Rows before it were not touched by the range.
  if (rangeSelected_ && focusedSelected) {
    int start = focused;
    while (start > 0 && GetItemState(start - 1, wxLIST_STATE_SELECTED)) --start;
    firstSelectedFloor_ = std::min(firstSelectedFloor_, start);
  }
  rangeSelected_ = false;
  const int floor = std::clamp(firstSelectedFloor_, 0, rows);
  int first = static_cast<int>(GetNextItem(floor - 1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
  // Selected rows and none from the floor on: a change this list was not
  // told of. The walk from row 0 still answers.
  if (first < 0) first = static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
  firstSelectedFloor_ = first;
  return first;
}

int CLIReportWnd::GetFocusedRow() const {
  if (focusedHint_ >= 0 && focusedHint_ < GetItemCount() && GetItemState(focusedHint_, wxLIST_STATE_FOCUSED))
    return focusedHint_;
  return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
}

void CLIReportWnd::SelectionSet(int first) {
  ++selectionChanges_;
  firstSelectedFloor_ = first;
  rangeSelected_ = false;
}

void CLIReportWnd::OnSelectionEvent(wxListEvent& event) {
  event.Skip();
  ++selectionChanges_;
  // A row deselected leaves the floor where it is; -1 stands for many rows.
  if (event.GetEventType() == wxEVT_LIST_ITEM_SELECTED && event.GetIndex() >= 0)
    firstSelectedFloor_ = std::min(firstSelectedFloor_, static_cast<int>(event.GetIndex()));
}

void CLIReportWnd::OnRowsInput(wxEvent& event) {
  event.Skip();
  // The toolkit extends a selection with Shift (a key or a click) and
  // finds a row by its first letters without reporting every row it
  // selects or lets go of. Ctrl with a key only moves the focus.
  if (event.GetEventType() == wxEVT_CHAR) {
    const auto& key = static_cast<const wxKeyEvent&>(event);
    if (key.ControlDown() || key.AltDown()) return;
    rangeSelected_ = rangeSelected_ || key.ShiftDown();
  } else {
    rangeSelected_ = rangeSelected_ || static_cast<const wxMouseEvent&>(event).ShiftDown();
  }
  ++selectionChanges_;
}

void CLIReportWnd::FocusRow(int row) {
  // The record set grows on the loader's thread and the control when the
  // count message comes: a row the set has may not be in the control yet
  // (a show request for the first row while a load's first rows arrive).
  if (row >= GetItemCount()) SetItemCount(GetShownCount());
  if (row < 0 || row >= GetItemCount()) return;
  quietFocus_ = true;
  ClearSelection();
  SetItemState(row, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
  EnsureVisible(row);
  quietFocus_ = false;
  SelectionSet(row);
}

void CLIReportWnd::ClearSelection() {
  quietFocus_ = true;
  // All rows at once. Row by row, each row let go of after an import had
  // selected 300,000 became one more entry in the control's sorted list of
  // exceptions: the first Down after such an import had not ended after
  // ten minutes.
  SetItemState(-1, 0, wxLIST_STATE_SELECTED);
  quietFocus_ = false;
  SelectionSet(GetItemCount());
}

void CLIReportWnd::OnFocused(wxListEvent& event) {
  event.Skip();
  focusedHint_ = static_cast<int>(event.GetIndex());
  if (quietFocus_) return;
  rowTimer_.StartOnce(kRowTimerMs);
}

void CLIReportWnd::OnKeyDown(wxListEvent& event) {
  event.Skip();
  switch (event.GetKeyCode()) {
    case WXK_RIGHT:
    case WXK_LEFT:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_HOME:
    case WXK_END:
    case WXK_PAGEDOWN:
    case WXK_PAGEUP:
      if (!wxGetKeyState(WXK_SHIFT) && !wxGetKeyState(WXK_CONTROL)) rowTimer_.StartOnce(kRowTimerMs);
      break;
    case WXK_DELETE:
      if (wxGetKeyState(WXK_CONTROL)) OnCommand(33276);
      break;
    default:
      break;
  }
}

void CLIReportWnd::OnItemClick(wxMouseEvent& event) {
  event.Skip();
  if (event.ShiftDown() || event.ControlDown()) return;
  int flags = 0;
  const long row = HitTest(event.GetPosition(), flags);
  if (row < 0 || ColumnAt(event.GetPosition().x) < 0) return;
  // The toolkit selects the row after this handler.
  CallAfter([this, row] {
    rowTimer_.Stop();
    if (row < GetItemCount() && row != currentRow_) ShowRowRecord(static_cast<int>(row), true);
  });
}

void CLIReportWnd::OnRightClick(wxMouseEvent& event) {
  event.Skip();
  OnListRClick(ScreenToClient(static_cast<wxWindow*>(event.GetEventObject())->ClientToScreen(event.GetPosition())));
}

void CLIReportWnd::OnColumnClickEvent(wxListEvent& event) { OnColumnclick(event.GetColumn()); }

void CLIReportWnd::OnBeginDragEvent(wxListEvent&) { OnBeginDrag(); }

void CLIReportWnd::OnSetFocus(wxFocusEvent& event) {
  event.Skip();
  CommandRouting::NoteActiveView(WindowNumbers::LIReportWnd);
}

void CLIReportWnd::OnRowTimer(wxTimerEvent&) {
  // The focused row's record is known once the sort has moved the focus.
  if (sorting_) {
    rowTimer_.StartOnce(kRowTimerMs);
    return;
  }
  const int row = GetFocusedRow();
  if (row >= 0 && GetItemState(row, wxLIST_STATE_SELECTED) && row != currentRow_) ShowRowRecord(row, true);
}

void CLIReportWnd::OnMotion(wxMouseEvent& event) {
  event.Skip();
  if (!cellTips_) return;
  auto* window = static_cast<wxWindow*>(event.GetEventObject());
  int flags = 0;
  const long row = HitTest(event.GetPosition(), flags);
  const int column = ColumnAt(event.GetPosition().x);
  std::string tip;
  if (row >= 0 && column >= 0) tip = cells_.GetItemTip(static_cast<int>(row), columns_[column], readMarks_);
  if (window->GetToolTipText() != wxString::FromUTF8(tip)) {
    if (tip.empty())
      window->UnsetToolTip();
    else
      window->SetToolTip(wxString::FromUTF8(tip));
  }
}

int CLIReportWnd::ColumnAt(int x) const {
  int unscrolled = 0;
  CalcUnscrolledPosition(x, 0, &unscrolled, nullptr);
  for (int column = 0, left = 0; column < static_cast<int>(columns_.size()); ++column) {
    left += GetColumnWidth(column);
    if (unscrolled < left) return column;
  }
  return -1;
}

// --- display settings -----------------------------------------------------------

void CLIReportWnd::OnListColor(const tagListColor& colors) {
  GetPaintManager().SetListColor(colors);
  ApplyPaint();
}

void CLIReportWnd::OnFont(const std::string& key, const tagFontInfo& info) {
  if (key != "LIST") return;
  wxFont font(wxFontInfo(info.Size)
                  .FaceName(wxString::FromUTF8(info.Name))
                  .Bold(info.Bold)
                  .Italic(info.Italic)
                  .Underlined(info.Underline));
  if (!font.IsOk()) return;
  if (font == GetFont()) return;
  SetFont(font);
  ApplyPaint();
  FitColumnMinimums(GetShownCount());
}

void CLIReportWnd::OnReadMark(const tagReadMark& marks) {
  readMarks_ = {marks.Tag1, marks.Tag2, marks.Tag3, marks.Tag4, marks.Tag5};
}

void CLIReportWnd::OnListHeaderChanged(const tagLiteratureList& header) {
  cellTips_ = header.FullText;
  ReinitColumn(header.Num, header.ReadMark, header.Abstract);
}

void CLIReportWnd::ApplyTheme(int theme) {
  GetPaintManager().SetTheme(theme);
  ApplyPaint();
}

// --- columns -------------------------------------------------------------------

void CLIReportWnd::ReinitColumn(bool number, bool readMark, bool abstract) {
  CatchAtSite(CATCH_SITE(this), [&] {
    DeleteAllColumns();
    columns_.clear();
    fills_.clear();
    fitted_.clear();
    auto add = [&](int data, const std::string& caption, int width) {
      InsertColumn(static_cast<long>(columns_.size()), wxString::FromUTF8(caption), wxLIST_FORMAT_LEFT, width);
      columns_.push_back(data);
    };
    if (number)
      add(kNumberColumn, "", profile_.GetProfileInt(kNumberColumnSection, "Width", kDefaultNumberWidth));
    if (readMark) add(kReadMarkIconField, "", kIconColumnWidth);
    if (abstract) add(kAbstractIconField, "", kIconColumnWidth);
    std::vector<tagFieldInfo> fields;
    GetOperateConfig().GetFieldList().GetDisplayFields(fields);
    for (const tagFieldInfo& field : fields) add(field.FieldId, field.Caption, field.Width);
    // The rows keep the texts of these columns only.
    SetListColumns(columns_);
    FitColumnMinimums(GetShownCount());
    ShowSortColumn(GetCurrentSort());
    AfterHeaderResized(std::nullopt);
  });
}

void CLIReportWnd::FitColumnMinimums(int rows) {
  // Rows may be bold (unread records), and a digit is not as wide as every
  // other in every font.
  wxFont bold = GetFont();
  bold.MakeBold();
  int digit = 0;
  for (char c = '0'; c <= '9'; ++c) {
    int width = 0;
    GetTextExtent(wxString(c), &width, nullptr, nullptr, nullptr, &bold);
    digit = std::max(digit, width);
  }
  for (std::size_t column = 0; column < columns_.size(); ++column) {
    const int digits = ColumnDigits(columns_[column], rows);
    if (digits == 0) continue;
    const int least = digit * digits + kCellPadding;
    if (GetColumnWidth(static_cast<int>(column)) < least) SetColumnWidth(static_cast<int>(column), least);
  }
}

void CLIReportWnd::ShowSortColumn(const RowSortKey& key) {
  // The load order shows on the number column.
  const int data = key.fieldId == -1 ? kNumberColumn : key.fieldId;
  const auto found = std::find(columns_.begin(), columns_.end(), data);
  if (found == columns_.end())
    RemoveSortIndicator();
  else
    ShowSortIndicator(static_cast<int>(found - columns_.begin()), key.ascending);
}

void CLIReportWnd::SaveDisplayInfo() {
  CatchAtSite(CATCH_SITE(this), [&] {
    CFieldList& list = GetOperateConfig().GetFieldList();
    auto& fields = list.GetFields();
    for (tagFieldInfo& field : fields) field.Display = false;
    int specials = 0;
    for (std::size_t position = 0; position < columns_.size(); ++position) {
      const int data = columns_[position];
      // The width the user gave it: what the fit to the list's width added
      // is made again at the next start, for the list's width then.
      const int width = UserColumnWidth(static_cast<int>(position));
      if (data < 1) {
        ++specials;
        if (data == kNumberColumn) profile_.WriteProfileInt(kNumberColumnSection, "Width", width);
        continue;
      }
      for (tagFieldInfo& field : fields) {
        if (field.FieldId != data) continue;
        field.Display = true;
        field.Width = width;
        field.Order = static_cast<int>(position) - specials;
      }
    }
    list.Save();
  });
}
