/*
 * Shows the request rows in a report list and runs the request commands on them. Commands, theme
 * changes and reload requests arrive as messages in OnMessage; CAppealList holds the data, and row
 * i of the report always stands for row i of that list, so each removal is followed by Populate.
 * States are refreshed by a worker thread on a timer, or behind a wait box when the user asks.
 * Both ways meet in ApplyAnswer, which runs on the window's own thread, and refreshing_ lets only
 * one of them run at a time.
 */
#include "Folivex/services/appeal/AppealListView.h"

#include <algorithm>

#include "Folivex/services/appeal/AppealWindows_p.h"
#include "Folivex/services/appeal/AppealInputDlg.h"

#include <stdlib.h>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/sizer.h>

#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/services/ListCellTip.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ExternalOpener.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/ReportColours.h"
#include "Folivex/ui/ReportListPaintManager.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Folivex/ui/WaitBox.h"
#include "SRC/CatchSite.h"
#include "SRC/ErrorManager.h"
#include "SRC/ParseURL.h"
#include "SRC/ServiceAddress.h"
#include "Platform/PrivateTempFolder.h"

namespace {

using namespace CommandIds;
using namespace LibraryMessages;

// A static inside the function exists from the first call on, so the notice can be set before any
// view is created. All views share the one notice.
std::function<void()>& DeliveryNotice() {
  static std::function<void()> notice;
  return notice;
}

struct Column {
  const char* title;
  int width;
};
// The position in this table is the column number that UpdateRow, the cell tip and the click
// handler use; a column moved here must be moved there too.
constexpr Column kColumns[] = {{"", 20},          {"状态", 40},     {"标题", 180}, {"刊名", 100},
                               {"PMID", 40},      {"出版年", 40},   {"求助时间", 80}, {"浏览", 40}};

// The pictures of the states (LookOfAppealState) and of the browse column.
void AddImages(wxImageList& images) {
  // The order is the contract with the icon numbers: 0 to 4 are the icons of LookOfAppealState
  // (waiting, taken, delivered, expired, downloaded), and 5 is the browse picture set in
  // UpdateRow.
  const wxArtID art[] = {wxART_GO_FORWARD, wxART_TICK_MARK, wxART_NEW, wxART_CROSS_MARK, wxART_FILE_OPEN,
                         wxART_FIND};
  for (const wxArtID& id : art) images.Add(wxArtProvider::GetBitmap(id, wxART_LIST, wxSize(16, 16)));
}

}  // namespace

void CAppealListView::SetDeliveryNotice(std::function<void()> notice) { DeliveryNotice() = std::move(notice); }

// The view starts hidden, so the caller has to show it. As a wx child window it is destroyed with
// its parent.
wxWindow* CreateAppealListView(wxWindow* parent, int id) {
  auto* view = new CAppealListView(parent, id);
  view->Hide();
  return view;
}

// The order matters: the report must exist before the tip, the theme and the rows use it, and the
// theme comes before the rows because Populate colours them through paint_.
CAppealListView::CAppealListView(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      images_(16, 16, true, 6),
      timer_(this, kRefreshTimer),
      stop_(std::make_shared<std::atomic<bool>>(false)),
      messages_(this, WindowNumbers::AppealListView,
                [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  AddImages(images_);
  report_ = new wxListView(this, kReportId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_NONE);
  // SetImageList does not take ownership, so images_ stays a member and has to live as long as the
  // report.
  report_->SetImageList(&images_, wxIMAGE_LIST_SMALL);
  // A column is never narrower than its caption ("出版年" was cut at 40).
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
    const wxString title = wxString::FromUTF8(kColumns[i].title);
    report_->InsertColumn(i, title, wxLIST_FORMAT_LEFT,
                          std::max(kColumns[i].width, report_->GetTextExtent(title).x + report_->FromDIP(20)));
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(report_, 1, wxEXPAND);
  SetSizer(sizer);
  report_->Bind(wxEVT_LEFT_UP, &CAppealListView::OnItemClick, this);
  // The tip asks for its text by row and column when needed, so it follows state changes without
  // being told. The row is checked because the list can be empty or shorter by then.
  cellTip_ = std::make_unique<CListCellTip>(report_, [this](long row, int column) {
    if (row < 0 || row >= static_cast<long>(list_.Rows().size())) return wxString();
    if (column == 1) return wxString::FromUTF8(LookOfAppealState(list_.Rows()[static_cast<std::size_t>(row)].state).tooltip);
    if (column == kBrowseColumn) return wxString::FromUTF8("在IE中浏览求助信息");
    return wxString();
  });
  report_->Bind(wxEVT_LIST_ITEM_FOCUSED, &CAppealListView::OnFocused, this);
  ApplyTheme(AppProfile().GetProfileInt(RibbonTheme::kProfileSection, RibbonTheme::kProfileEntry, 1));
  Bind(wxEVT_TIMER, &CAppealListView::OnTimer, this);
  if (CSysManager* manager = GetSysManager())
    listener_ = manager->AddListener(kDatabaseOpened, this, &CAppealListView::OnDatabaseOpened);
  // With no database open Load throws; that is a normal start for the view, so it is only logged
  // and the list stays empty until OnDatabaseOpened.
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { ReloadRecords(); });
  timer_.Start(kRefreshPeriodMs);
  // Put off until the event loop runs, so the constructor does not start the worker itself and the
  // first states need not wait a whole timer period.
  CallAfter([this] { StartBackgroundRefresh(); });
}

// The timer and the listener go first so that neither starts new work. The stop flag is raised
// before the join: the worker uses this view, so it must have ended before the members go, and a
// raised flag keeps it from queueing its answer.
CAppealListView::~CAppealListView() {
  timer_.Stop();
  if (listener_)
    if (CSysManager* manager = GetSysManager()) manager->RemoveListener(kDatabaseOpened, listener_);
  stop_->store(true);
  JoinWorker();
}

void CAppealListView::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void CAppealListView::OnDatabaseOpened(IUserTable*) {
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { ReloadRecords(); });
}

// Returns 1 for a selection that found its row or a command that was carried out, and 0 for
// messages not handled here.
LRESULT CAppealListView::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_APPEAL_RELOAD:
      CatchAtSite(CATCH_SITE(this), [&] { ReloadRecords(); });
      return 0;
    case WM_APPEAL_SELECT:
      return SelectRecordByLiid(static_cast<std::int32_t>(wParam)) ? 1 : 0;
    case WM_ACTIVATE_PAGE:
      ShowFocusedRecord();
      return 0;
    case WM_THEME_CHANGED:
      ApplyTheme(static_cast<int>(wParam));
      return 0;
    // Timer ids also come in as posted messages: the delivery notice is sent this way by the
    // background refresh.
    case WM_TIMER:
      OnTimerId(static_cast<int>(wParam));
      return 0;
    case WM_COMMAND:
      return Execute(static_cast<int>(wParam)) ? 1 : 0;
    case WM_UPDATE_COMMAND_UI: {
      const int command = static_cast<int>(wParam);
      // The test relies on the command ids from kAppealFromLibrary to kAppealDelete being
      // consecutive. A command outside them gets 0, which is neither answer about enabling.
      if (command < kAppealFromLibrary || command > kAppealDelete) return 0;
      return IsEnabled(command) ? kCommandEnabled : kCommandDisabled;
    }
    default:
      return 0;
  }
}

// Asked for the state of the command buttons, so it decides from the selection without showing
// messages; the commands check again for themselves when run.
bool CAppealListView::IsEnabled(int command) const {
  switch (command) {
    case kAppealFromLibrary:
      return true;
    case kAppealByHand:
      return true;
    case kAppealRefresh:
      return !list_.Rows().empty();
    case kAppealFetch:
      return CanFetchAppeals(SelectedStates());
    case kAppealOpen: {
      const std::vector<int> rows = SelectedRows();
      if (rows.empty()) return false;
      // This reads the database, and an error there counts as nothing to open: it is logged and
      // the command is disabled.
      return CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
        return !FullTextFilesOf(GetSysManager()->GetDatabase().Get(), list_.Rows()[rows[0]].liid).empty();
      }, false);
    }
    case kAppealCancel:
      return CanCancelAppeals(SelectedStates());
    case kAppealDelete:
      return CanDeleteAppeals(SelectedStates());
    default:
      return false;
  }
}

// True means the command belongs to this list, even if its handler refused the selection or the
// user said no.
bool CAppealListView::Execute(int command) {
  switch (command) {
    case kAppealFromLibrary: OnBackToLiterature(); return true;
    case kAppealByHand: OnAppealInput(); return true;
    case kAppealRefresh: OnAppealRefresh(); return true;
    case kAppealFetch: OnAppealDownloadFullFile(); return true;
    case kAppealOpen: OnAppealOpenFile(); return true;
    case kAppealCancel: OnAppealCancel(); return true;
    case kAppealDelete: OnAppealDelRecord(); return true;
    default: return false;
  }
}

// --- rows ----------------------------------------------------------------

void CAppealListView::ReloadRecords() {
  // Report and list are both emptied before Load, which may throw; rows of the old database must
  // not stay visible over an empty list.
  report_->DeleteAllItems();
  list_.Clear();
  CSysManager* manager = GetSysManager();
  list_.Load(manager ? manager->GetDatabase().Get() : nullptr);
  Populate();
}

// Rebuilds the whole report from the list, which renumbers the rows from 1 and drops the selection
// and focus. Freeze and Thaw keep the rows from being drawn one by one.
void CAppealListView::Populate() {
  report_->Freeze();
  report_->DeleteAllItems();
  for (long i = 0; i < static_cast<long>(list_.Rows().size()); ++i) {
    report_->InsertItem(i, wxString::Format("%ld", i + 1));
    UpdateRow(i);
  }
  report_->Thaw();
}

// The colours are stored in each item, so a new theme has to go over the existing rows again;
// setting the colours of the control alone would leave them in the old ones.
void CAppealListView::ApplyTheme(int theme) {
  tagListColor colors;
  GetOperateConfig().GetListColor(colors);
  paint_.SetListColor(colors);
  paint_.SetTheme(theme);
  paint_.RefreshMetrics();
  report_->SetBackgroundColour(ReportColour(paint_.GetBackColor()));
  report_->SetForegroundColour(ReportColour(paint_.GetTextColor()));
  for (long i = 0; i < report_->GetItemCount(); ++i) ColourRow(i);
  report_->Refresh();
}

// The back colour depends on the row's position, not on its record, so a row that moves must be
// coloured anew.
void CAppealListView::ColourRow(long index) {
  report_->SetItemBackgroundColour(index, ReportColour(paint_.GetRowBackColor(static_cast<int>(index))));
  report_->SetItemTextColour(index, ReportColour(paint_.GetTextColor()));
}

// The index counts in both report and list, and the item must already have been inserted. Only the
// number in column 0 is left alone, since it belongs to the position.
void CAppealListView::UpdateRow(long index) {
  ColourRow(index);
  const CReferRecord& row = list_.Rows()[static_cast<std::size_t>(index)];
  const AppealStateLook look = LookOfAppealState(row.state);
  // The state's picture; its name is the cell's tooltip (stateTip_).
  report_->SetItem(index, 1, wxString(), look.icon);
  report_->SetItem(index, 2, wxString::FromUTF8(row.title));
  report_->SetItem(index, 3, wxString::FromUTF8(row.journal));
  report_->SetItem(index, 4, wxString::FromUTF8(row.pmid));
  report_->SetItem(index, 5, wxString::FromUTF8(row.year));
  report_->SetItem(index, 6, wxString::FromUTF8(row.time));
  report_->SetItem(index, kBrowseColumn, wxString(), 5);
}

// The rows come in ascending order. Rows beyond the list are left out, so callers may use the
// numbers as indexes without a further check.
std::vector<int> CAppealListView::SelectedRows() const {
  std::vector<int> rows;
  for (long i = report_->GetFirstSelected(); i >= 0; i = report_->GetNextSelected(i))
    if (i < static_cast<long>(list_.Rows().size())) rows.push_back(static_cast<int>(i));
  return rows;
}

std::vector<int> CAppealListView::SelectedStates() const {
  std::vector<int> states;
  for (int row : SelectedRows()) states.push_back(list_.Rows()[static_cast<std::size_t>(row)].state);
  return states;
}

// The old selection is cleared first because the report allows several selected rows; otherwise
// the found row would only be added to it. When the record has no row, the selection stays as it
// was.
bool CAppealListView::SelectRecordByLiid(std::int32_t liid) {
  const int row = list_.FindRecordByLiid(liid);
  if (row < 0) return false;
  for (long i = report_->GetFirstSelected(); i >= 0; i = report_->GetNextSelected(i))
    report_->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  report_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  report_->EnsureVisible(row);
  return true;
}

// Tells the main window which record to show; LIID 0 leaves the request without a record id, which
// is how an empty list is reported. The request may live on the stack because SendMessage returns
// only after it was handled.
void CAppealListView::SendRecordChanged(std::int32_t liid) {
  RecordChangeRequest request;
  request.show = 1;
  if (liid != 0) {
    request.kind = RecordChangeRequest::kRecordId;
    request.recordId = liid;
  }
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), WM_RECORD_CHANGED, reinterpret_cast<WPARAM>(&request));
  // The receiver may leave a record in the request, and that reference is released here.
  if (request.record) request.record->Release();
}

void CAppealListView::ShowFocusedRecord() {
  if (list_.Rows().empty()) {
    SendRecordChanged(0);
    return;
  }
  report_->SetFocus();
  long row = report_->GetFocusedItem();
  // Without a usable focus, as after Populate, the first row takes it, so a record is shown
  // whenever the list has one.
  if (row < 0 || row >= static_cast<long>(list_.Rows().size())) {
    row = 0;
    report_->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  }
  SendRecordChanged(list_.Rows()[static_cast<std::size_t>(row)].liid);
}

// The folder lies beside the database and is named after it without its extension: "/data/my.db"
// gives "/data/my_mdb". Empty when no database file is known.
std::string CAppealListView::GetAttachmentFolder() const {
  CSysManager* manager = GetSysManager();
  std::string name = manager ? manager->GetDatabaseFileName() : std::string();
  if (name.empty()) return {};
  std::filesystem::path path = std::filesystem::absolute(name);
  path.replace_extension();
  return path.string() + "_mdb";
}

// Skip lets the control go on with its own handling. The row is checked because the event can
// carry an index the list does not have.
void CAppealListView::OnFocused(wxListEvent& event) {
  event.Skip();
  const long row = event.GetIndex();
  if (row >= 0 && row < static_cast<long>(list_.Rows().size()))
    SendRecordChanged(list_.Rows()[static_cast<std::size_t>(row)].liid);
}

// A click on the row that already has the focus raises no focus event, so the record is sent again
// from here. In the browse column the click opens the request's web page instead.
void CAppealListView::OnItemClick(wxMouseEvent& event) {
  event.Skip();
  int flags = 0;
  long column = -1;
  const long row = report_->HitTest(event.GetPosition(), flags, &column);
  if (row < 0 || row >= static_cast<long>(list_.Rows().size())) return;
  const CReferRecord& appeal = list_.Rows()[static_cast<std::size_t>(row)];
  if (column != kBrowseColumn) {
    SendRecordChanged(appeal.liid);
    return;
  }
  // The request's page on the service; only a web address is opened.
  const std::string url = GetServiceAddress("AppealDetail") + "thid=" + std::to_string(appeal.thid);
  CParseURL parsed;
  if (parsed.Parse(url) && parsed.IsWebService()) OpenExternal(url);
}

// --- refresh -------------------------------------------------------------

CAppealListView::RefreshAnswer CAppealListView::AskStates(const AppealSettings& settings,
                                                           const std::vector<std::string>& queries,
                                                           const DownloadStopFlag& stop) {
  RefreshAnswer answer;
  for (const std::string& query : queries) {
    AppealOutcome outcome = GetAppealDeal().Refresh(settings, query, stop);
    if (!outcome.ok) {
      answer.failed = true;
      answer.errorText = outcome.errorText;
      break;
    }
    answer.items.insert(answer.items.end(), outcome.items.begin(), outcome.items.end());
  }
  return answer;
}

// The states that did arrive are applied even when a later query failed. Deleting the gone rows
// needs a complete answer, so a failed one returns before that.
void CAppealListView::ApplyAnswer(const RefreshAnswer& answer, bool showMessages) {
  const CAppealList::Applied applied = list_.Apply(answer.items);
  // The result names LIIDs, not positions, so each row is looked up again before it is redrawn.
  for (std::int32_t liid : applied.changed) {
    const int row = list_.FindRecordByLiid(liid);
    if (row >= 0) UpdateRow(row);
  }
  if (applied.delivered) delivered_ = true;
  if (answer.failed) {
    if (showMessages)
      ShowMessageBox("", answer.errorText, "", this, kCaptionError, MB_OK | MB_ICONERROR);
    return;
  }
  if (!applied.gone.empty()) {
    // Deleting shifts the rows below, so the whole report is rebuilt instead of single lines being
    // removed.
    list_.DeleteRows(applied.gone);
    Populate();
  }
}

// With showMessages false the queries run on the worker and errors are not shown to the user; with
// true the call waits behind a box that can be cancelled, and reports what went wrong.
void CAppealListView::RefreshState(bool showMessages) {
  // The exchange tests and sets the flag in one step. A timer tick during a running refresh is
  // simply dropped, while a user's request gets a message.
  if (refreshing_.exchange(true)) {
    if (showMessages)
      ShowMessageBox("", "正在刷新求助状态，请稍候...", "", this, kCaptionNotice, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Settings and queries are read here on the window's thread, and the worker gets copies; it must
  // not read list_, which may be reloaded meanwhile.
  const AppealSettings settings = AppealSettings::Read();
  const std::vector<std::string> queries = list_.RefreshQueries();
  if (!showMessages) {
    // The last worker may have finished but is still joinable, and assigning to a joinable
    // std::thread ends the program.
    JoinWorker();
    stop_->store(false);
    worker_ = std::thread([this, settings, queries, stop = stop_] {
      RefreshAnswer answer = AskStates(settings, queries, stop);
      if (stop->load()) return;
      // Hands the answer to the window's thread, since controls and rows may be touched only
      // there. The flag is cleared after the answer was applied, so no other refresh starts in
      // between.
      CallAfter([this, answer = std::move(answer)] {
        CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { ApplyAnswer(answer, false); });
        refreshing_ = false;
        if (delivered_) {
          delivered_ = false;
          // Posted instead of called, so the notice runs from a message of its own after this
          // callback has ended.
          PostMessage(Platform::MessageWindow::FromWindow(this), WM_TIMER, kNoticeTimer);
        }
      });
    });
    return;
  }
  // Clears the flag on every way out of the visible refresh, exceptions included; a flag left set
  // would block all later refreshes.
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{refreshing_};
  CWaitBox wait(AppealWaitOwner(this), true, 2000);
  wait.SetText("正在刷新求助状态，请稍候……");
  auto stop = std::make_shared<std::atomic<bool>>(false);
  wait.SetCancel([stop] { stop->store(true); });
  const RefreshAnswer answer = wait.Run([&] { return AskStates(settings, queries, stop); });
  // Hidden before the answer is applied, because that may open an error message the box would
  // otherwise cover.
  wait.Hide();
  ApplyAnswer(answer, true);
  wait.Close();
}

void CAppealListView::StartBackgroundRefresh() {
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { RefreshState(false); });
}

void CAppealListView::OnTimer(wxTimerEvent& event) { OnTimerId(event.GetId()); }

// Common end of wx timer events and posted WM_TIMER messages. An unset notice is passed over.
void CAppealListView::OnTimerId(int id) {
  if (id == kRefreshTimer) {
    StartBackgroundRefresh();
  } else if (id == kNoticeTimer) {
    if (const auto& notice = DeliveryNotice()) notice();
  }
}

// --- commands ------------------------------------------------------------

void CAppealListView::OnBackToLiterature() {
  SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_SELECT_RIBBON_TAB, kRibbonTabLiterature);
}

// The server address is checked first, so the user does not fill in a request that has nowhere to
// go.
void CAppealListView::OnAppealInput() {
  if (GetOperateConfig().GetAppealHost().empty()) {
    ShowMessageBox("", "配置文件错误，无法获取全文求助的服务器地址", "", this, kCaptionError, MB_OK | MB_ICONERROR);
    return;
  }
  RunAppealInputDlg(this);
}

// The rows are read again first, so the queries cover requests added since the last load. If
// loading throws, no refresh is started.
void CAppealListView::OnAppealRefresh() {
  CatchAtSite(CATCH_SITE(this), [&] {
    ReloadRecords();
    RefreshState(true);
  });
}

// The service is asked first, and the rows are deleted here only after it agreed; on an error the
// requests stay in the list.
void CAppealListView::OnAppealCancel() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = SelectedRows();
    // The refusal also covers an empty selection, so the query built below names at least one
    // request.
    if (const auto refusal = CancelRefusal(SelectedStates())) {
      ShowMessageBox("", *refusal, "", this, kCaptionMessage, MB_OK | MB_ICONWARNING);
      return;
    }
    std::vector<std::pair<int, std::string>> named;
    // Whole rows are copied, not indexes: the rows to delete are then still known after the
    // question and the wait, whatever happens to the positions.
    std::vector<CReferRecord> chosen;
    for (int row : rows) {
      chosen.push_back(list_.Rows()[static_cast<std::size_t>(row)]);
      named.emplace_back(chosen.back().thid, chosen.back().reftoken);
    }
    if (ShowMessageBox("", "是否取消选中文献的求助记录？", "", this, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
      return;
    const AppealSettings settings = AppealSettings::Read();
    const std::string query = MakeAppealQuery(named);
    CWaitBox wait(this, true, 1000);
    wait.SetText("正在提交请求，请稍候……");
    // Shared with the cancel callback, which holds its own reference, so the flag stays valid as
    // long as the box keeps the callback.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    wait.SetCancel([stop] { stop->store(true); });
    const AppealOutcome outcome = wait.Run([&] { return GetAppealDeal().Cancel(settings, query, stop); });
    if (!outcome.ok) {
      wait.Hide();
      ShowMessageBox("", outcome.errorText, "", this, kCaptionError, MB_OK | MB_ICONERROR);
      return;
    }
    wait.Close();
    list_.DeleteRows(chosen);
    Populate();
    // With no row left there is no focus event to change the record shown, so it is cleared
    // explicitly.
    if (list_.Rows().empty()) SendRecordChanged(0);
  });
}

// Works on the local database only. The states allowed by DeleteRefusal are expired and
// downloaded, so no request still being handled by the service is lost from the list.
void CAppealListView::OnAppealDelRecord() {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (const auto refusal = DeleteRefusal(SelectedStates())) {
      ShowMessageBox("", *refusal, "", this, kCaptionMessage, MB_OK | MB_ICONWARNING);
      return;
    }
    if (ShowMessageBox("", "是否删除选中文献的求助记录？", "", this, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
      return;
    std::vector<CReferRecord> chosen;
    for (int row : SelectedRows()) chosen.push_back(list_.Rows()[static_cast<std::size_t>(row)]);
    list_.DeleteRows(chosen);
    Populate();
    if (list_.Rows().empty()) SendRecordChanged(0);
  });
}

// Works on the focused row and opens each of its full-text attachments, so several files may open
// at once.
void CAppealListView::OnAppealOpenFile() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const long row = report_->GetFocusedItem();
    if (row < 0 || row >= static_cast<long>(list_.Rows().size())) return;
    for (const std::filesystem::path& file :
         FullTextFilesOf(GetSysManager()->GetDatabase().Get(), list_.Rows()[static_cast<std::size_t>(row)].liid))
      OpenExternal(file.string());
  });
}

// Fetches the selected requests one after another. A record that cannot be fetched is reported and
// skipped, so the rest go on; an exception ends the whole run.
void CAppealListView::OnAppealDownloadFullFile() {
  CatchAtSite(CATCH_SITE(this), [&] {
    CWaitBox wait(AppealWaitOwner(this), true, 0);
    // An open editor may object to leaving its record, and a 0 from it ends the command before
    // anything is fetched. Without an editor window the question is left out.
    if (HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView))
      if (SendMessage(editor, WM_CAN_LEAVE_RECORD) == 0) return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
      wait.Hide();
      ShowMessageBox("", "请选择需要取回全文的求助记录", "", this, kCaptionMessage, MB_OK | MB_ICONWARNING);
      return;
    }
    wait.SetText("正在取回全文，请稍候……");
    auto stop = std::make_shared<std::atomic<bool>>(false);
    wait.SetCancel([stop] { stop->store(true); });
    // The "don't ask again" answers are to hold for one run only, so those of the run before are
    // forgotten here. A new message key in the loop below must be added to this list.
    for (const char* key : {"_AppealAsk1_", "_AppealAsk2_", "_AppealAsk3_", "_AppealAsk4_"}) ClearSessionAnswer(key);
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    const AppealSettings settings = AppealSettings::Read();
    // Each fetch gets a folder of its own that no one else can write into;
    // the fetched files go into the database's attachment folder.
    const CPrivateTempFolder folder("appeal");
    if (folder.Path().empty()) throw std::runtime_error("无法创建临时文件夹");
    const std::string temp = folder.Path().string();
    // The loop goes by LIID and looks up the index each time, because message boxes and waiting
    // let other events run that may reload the list.
    std::vector<std::int32_t> liids;
    for (int row : rows) liids.push_back(list_.Rows()[static_cast<std::size_t>(row)].liid);
    int count = 0;
    std::int32_t firstFetched = 0;
    wxWindow* owner = wait.GetBox() ? wait.GetBox() : this;
    for (std::int32_t liid : liids) {
      if (stop->load()) break;
      const int index = list_.FindRecordByLiid(liid);
      if (index < 0) continue;
      // A copy, so the values used after the questions and the wait do not depend on the list's
      // storage.
      const CReferRecord row = list_.Rows()[static_cast<std::size_t>(index)];
      if (row.state == kAppealDownloaded) {
        // Only the low 16 bits are compared with the button, so anything returned above them does
        // not change the choice.
        if ((ShowMessageBox("_AppealAsk1_", "该求助已经成功取回全文，是否重新取回全文？", "", owner, kCaptionQuestion,
                            MB_YESNO | MB_ICONQUESTION | MB_DONT_ASK_AGAIN) & 0xFFFF) != IDYES)
          continue;
      } else if (row.state != kAppealDelivered) {
        ShowMessageBox("_AppealAsk2_", "文献还未完成应助，无法取回全文。", "", owner, kCaptionQuestion,
                       MB_OK | MB_ICONQUESTION | MB_DONT_SHOW_AGAIN);
        continue;
      }
      CComPtr<ILIRecord> record;
      ThrowIfFailed(database->GetRecord(row.liid, nullptr, &record), IUserTable::kIID);
      // Checked before the download: without the record there is nothing to attach the file to.
      // StoreFullText looks again, since the record can go while the file is on its way.
      if (!record) {
        ShowMessageBox("_AppealAsk4_", "该求助的题录信息已被删除，无法导入全文。", "", owner, kCaptionQuestion,
                       MB_OK | MB_ICONQUESTION | MB_DONT_SHOW_AGAIN);
        continue;
      }
      wait.Show();
      const std::string query = MakeAppealQuery({{row.thid, row.reftoken}});
      const AppealFileOutcome fetched =
          wait.Run([&] { return GetAppealDeal().GetBackFile(settings, query, temp, stop); });
      if (!fetched.ok) {
        ShowMessageBox("_AppealAsk3_", "取回全文产生错误[" + fetched.errorText + "]，是否自动跳过无法取回的记录？", "",
                       owner, kCaptionError, MB_OK | MB_ICONERROR | MB_DONT_SHOW_AGAIN);
        continue;
      }
      // Takes over the removal of the fetched file, whether it was stored or not. False means the
      // record is gone, so the row is neither redrawn nor counted.
      if (!list_.StoreFullText(database.Get(), static_cast<std::size_t>(index), fetched.file, fetched.extension))
        continue;
      UpdateRow(index);
      ++count;
      // LIID 0 stands for none yet, so the first success is kept and selected at the end.
      if (firstFetched == 0) firstFetched = row.liid;
    }
    wait.Hide();
    report_->Refresh();
    // Only stored texts count: of five selected rows with one still waiting and one failed
    // download, 3 is reported. A cancelled run also comes here with what it got so far.
    ShowMessageBox("", "本次共取回" + std::to_string(count) + "篇全文！", "", this, kCaptionMessage,
                   MB_OK | MB_ICONINFORMATION);
    // Without a fetched text the other windows have nothing new to show and the selection stays as
    // it is.
    if (count > 0) {
      SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_RELOAD_LIST);
      SelectRecordByLiid(firstFetched);
      SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), RecordViewMessages::WM_SELECT_DETAIL_TAB, 3, 1);
    }
    wait.Close();
  });
}
