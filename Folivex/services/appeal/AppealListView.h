#pragma once
// CAppealListView (window 29): the full-text requests of the current
// database, their states kept up to date with the service, and the commands
// on them (11200-11206). The upper pane of the literature page makes it
// hidden beside the literature list.
//
// Nothing here waits for the network on the user-interface thread: the
// background refresh (every 60 s) only asks the service on a worker, with
// the query built here, and its answer is applied here; the refresh, cancel
// and fetch commands ask behind a wait box with a stop button. Questions and
// database writes stay on this thread, between the files.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "Folivex/services/appeal/AppealDeal.h"
#include "Folivex/services/appeal/AppealList.h"
#include "Folivex/ui/ReportListPaintManager.h"
#include "Platform/MessageWindow.h"

class CListCellTip;

namespace Acf {
class DelegateImplBase;
}

class CAppealListView : public wxPanel {
 public:
  static constexpr int kReportId = 227;
  static constexpr int kRefreshTimer = 100;
  static constexpr int kNoticeTimer = 101;
  static constexpr int kRefreshPeriodMs = 60000;
  static constexpr int kBrowseColumn = 7;

  CAppealListView(wxWindow* parent, wxWindowID id);
  ~CAppealListView() override;

  // The notice that a full text was delivered (notice 513 of the frame).
  static void SetDeliveryNotice(std::function<void()> notice);

  void ReloadRecords();
  // With messages: the refresh command's, behind a wait box. Without: the
  // background refresh on a worker. A refresh already running makes a
  // second one give up at once.
  void RefreshState(bool showMessages);
  bool IsRefreshing() const { return refreshing_; }
  int FindRecordByLiid(std::int32_t liid) const { return list_.FindRecordByLiid(liid); }
  int FindRecordByThid(int thid, const std::string& reftoken) const { return list_.FindRecordByThid(thid, reftoken); }
  bool SelectRecordByLiid(std::int32_t liid);
  void ShowFocusedRecord();
  std::string GetAttachmentFolder() const;

  wxListView* GetReport() const { return report_; }
  const CAppealList& GetList() const { return list_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool Execute(int command);
  bool IsEnabled(int command) const;
  void OnBackToLiterature();
  void OnAppealInput();
  void OnAppealRefresh();
  void OnAppealDownloadFullFile();
  void OnAppealOpenFile();
  void OnAppealCancel();
  void OnAppealDelRecord();

  // The state answers of the service for `queries`, asked on the calling
  // thread; stops at the first failure.
  struct RefreshAnswer {
    std::vector<AppealReplyItem> items;
    bool failed = false;
    std::string errorText;
  };
  static RefreshAnswer AskStates(const AppealSettings& settings, const std::vector<std::string>& queries,
                                 const DownloadStopFlag& stop);
  void ApplyAnswer(const RefreshAnswer& answer, bool showMessages);
  void StartBackgroundRefresh();
  void JoinWorker();

  void Populate();
  void UpdateRow(long index);
  // The theme's list colours: the background, the text and the rows'
  // alternating backgrounds.
  void ApplyTheme(int theme);
  void ColourRow(long index);
  std::vector<int> SelectedRows() const;
  std::vector<int> SelectedStates() const;
  void SendRecordChanged(std::int32_t liid);
  void OnDatabaseOpened(IUserTable* database);
  void OnItemClick(wxMouseEvent& event);
  void OnFocused(wxListEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnTimerId(int id);

  CAppealList list_;
  wxListView* report_ = nullptr;
  CReportListPaintManager paint_;
  // The state's name and the browse column's text as the cells' tooltips.
  std::unique_ptr<CListCellTip> cellTip_;
  wxImageList images_;
  wxTimer timer_;
  std::atomic<bool> refreshing_{false};
  bool delivered_ = false;
  std::thread worker_;
  DownloadStopFlag stop_;
  Acf::DelegateImplBase* listener_ = nullptr;
  Platform::MessageWindow messages_;
};

// The request list as the literature page's upper pane makes it.
wxWindow* CreateAppealListView(wxWindow* parent, int id);
