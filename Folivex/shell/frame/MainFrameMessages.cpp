// The main frame's background tasks, corner notices and undo record: the
// window side of CMainFrameTasks.
#include "Folivex/shell/frame/MainFrame.h"

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/shell/tasks/BackworkTip.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/shell/tasks/WorkTipBox.h"
#include "Folivex/ui/EventPump.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/MessageWindow.h"
#include "SRC/BackgroundTasks.h"

void CMainFrame::CreateTasks() {
  IMainFrameTaskUi& ui = *this;
  tasks_ = std::make_unique<CMainFrameTasks>(ui, Platform::MessageWindow::FromWindow(this));
  SetUndoRecordTarget(&undo_);
  // An undo record names records and folders of the database it was made
  // in: replayed on another, it would move that one's records.
  if (CSysManager* manager = GetSysManager())
    databaseClosing_ = ListenerToken(
        manager, manager->AddListener(kDatabaseClosing, this, &CMainFrame::OnDatabaseClosing), kDatabaseClosing);
}

void CMainFrame::DestroyTasks() {
  databaseClosing_.Remove();
  SetUndoRecordTarget(nullptr);
  tasks_.reset();
  if (tip_) tip_->Destroy();
  tip_ = nullptr;
}

void CMainFrame::OnDatabaseClosing(IUserTable*) { undo_.Clear(); }

std::optional<LRESULT> CMainFrame::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!tasks_) return std::nullopt;
  const int kind = static_cast<int>(wParam);
  switch (message) {
    case WM_TASK_STARTED:
      return OnTaskStarted(kind, lParam);
    case WM_TASK_FINISHED:
      return OnTaskFinished(kind, lParam);
    case WM_TASK_STOP:
      return OnTaskStop(kind);
    case WM_RESET_UPDATE_PLUGINS:
      return tasks_->OnResetUpdatePlugins();
    case WM_POPUP_NOTIFY:
      return OnPopupNotify(wParam, lParam);
    default:
      return std::nullopt;
  }
}

LRESULT CMainFrame::OnTaskStarted(int kind, LPARAM lParam) { return tasks_->OnTaskStarted(kind, lParam); }

LRESULT CMainFrame::OnTaskFinished(int kind, LPARAM lParam) { return tasks_->OnTaskFinished(kind, lParam); }

LRESULT CMainFrame::OnTaskStop(int kind) { return tasks_->OnTaskStop(kind); }

LRESULT CMainFrame::OnQueryStopTasks() { return tasks_ ? tasks_->OnQueryStopTasks() : 1; }

LRESULT CMainFrame::OnPopupNotify(WPARAM code, LPARAM lParam) {
  if (code == kPopupItemClicked) {
    const auto* item = reinterpret_cast<const PopupNoticeItem*>(lParam);
    if (item && item->id == CPopupNoticeLayout::kLinkId) {
      tasks_->OnNoticeLinkClicked(item->linkCommand);
      if (item->popup) item->popup->Close();
    }
  } else if (code == kPopupStateChanged) {
    tasks_->OnNoticeClosed();
  }
  return 1;
}

void CMainFrame::SetTaskState(int kind, int state) {
  if (!tip_) tip_ = new CBackworkTip(&tasks_->Fulltext());
  tip_->SetTaskState(kind, state);
}

void CMainFrame::ShowWorkTip(const std::string& text) {
  CWorkTipBox box(text, this);
  box.ShowModal();
}

bool CMainFrame::AskYesNo(const std::string& question) {
  return ShowMessageBox("", question, "", this, "警告", MB_YESNO | MB_ICONWARNING) == IDYES;
}

void CMainFrame::ShowError(const std::string& text, bool errorIcon) {
  ShowMessageBox("", text, "", this, kCaptionError, MB_OK | (errorIcon ? MB_ICONERROR : MB_ICONWARNING));
}

void CMainFrame::ShowCountsNotice(int resourceId, int first, int second, const std::string& linkCommand,
                                  const std::string& details) {
  ShowRtfNoticeWithCounts(resourceId, first, second, linkCommand, details);
}

void CMainFrame::ShowPlainNotice(int resourceId, int number, const std::string& details) {
  ShowRtfNoticePlain(resourceId, number, details);
}

bool CMainFrame::WaitForThread(const std::shared_future<void>& done, std::uint32_t timeout) {
  // A stuck thread must not hold the frame beyond the time, events or none.
  const auto ended = [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  DispatchEventsUntil(ended, EventClock::now() + std::chrono::milliseconds(timeout));
  return ended();
}
