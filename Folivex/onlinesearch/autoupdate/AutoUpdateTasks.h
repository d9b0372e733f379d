#pragma once
// The auto-update part of the search tree (CLISearchFolderView): the task
// nodes of the open database under "文献自动更新", whose pictures follow the
// update server's events; starting, stopping and deleting tasks; the start
// of the server at logon; and the making and editing of tasks in a site's
// update-strategy page with its run history. It hangs on the tree's hooks
// and lives as long as the tree.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/treectrl.h>

#include "FolAtUpd/IUpdateManager.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComPtr.h"
#include "Platform/WindowMessages.h"

class CLISearchFolderView;
class CLISearchMainWnd;
class CAtUpdHistoryList;

class CAutoUpdateTasks : public wxClientData {
 public:
  // The tree's popup and context commands.
  enum Command : int {
    kUpdateAll = 33713,  // 立即更新 (all / this branch / this task)
    kStopAll = 33267,    // 停止更新
    kAutoStart = 33240,  // 开机启动更新服务
    kNewTask = 33716,
    kEditTask = 33715,
    kDeleteTask = 33714,
    kDeleteAllTasks = 33203,
  };

  // Hangs the tasks on the tree; the tree owns the object.
  static CAutoUpdateTasks* Attach(CLISearchFolderView* tree);
  static CAutoUpdateTasks* Of(CLISearchFolderView* tree);

  // Writes the per-user entry that starts the update server at logon;
  // answers the error text, empty when written. Installed by the shell,
  // which knows the desktop's folders.
  using AutoStartWriter = std::function<std::string()>;
  static void SetAutoStartWriter(AutoStartWriter writer);

  ~CAutoUpdateTasks() override;

  // The server, started when it does not run; null with the last error
  // text set. The tree's sink is advised on each server object it has not
  // advised yet.
  // The server with this page's sink; null with why in `failure`.
  CComPtr<IUpdateManager> GetUpdateManager(std::string* failure = nullptr);
  bool IsCurrentDatabase(IUpdateDB* database);
  void LoadTasks(IUserTable* database);
  wxTreeItemId FindTaskItem(std::int32_t id) const;
  void DeleteTaskItem(const wxTreeItemId& item);
  void StartStopTask(const wxTreeItemId& item, bool start);
  void StartStopTaskTree(const wxTreeItemId& item, bool start);
  // Whether a task node lies anywhere below the item.
  bool HoldsTask(const wxTreeItemId& item) const;

  void OnTaskFinish(IUpdateDB* database, IUpdateTask* task, std::int32_t count);
  void OnTaskChangeState(IUpdateDB* database, IUpdateTask* task, std::int32_t state);
  // A run the server could not end: said when the user started it here
  // (立即更新), naming the task when only one such run is under way.
  void OnRunError(const std::string& text);

  void OnTaskUpdate();
  void OnTaskStopUpdate();
  void OnTaskDelete();
  void OnAllTaskDelete();
  void AddAutoStartEntry();
  void OnNewTask();
  void OnTaskEdit();
  void OnDoFinish(std::int32_t code, IUnknown* task);
  void OnTvnItemexpanding(const wxTreeItemId& item);
  void OnNMDBclk();

  // Whether the command is enabled for the selected node.
  bool IsCommandEnabled(int command);
  // The popup of a right click on an auto-update node (50 and above).
  void ShowContextMenu(const wxTreeItemId& item, const wxPoint& at);

  bool TasksLoaded() const { return loaded_; }
  std::int32_t GetCurrentTaskId() const { return currentTaskId_; }
  int GetCurrentSiteCode() const { return currentSiteCode_; }
  CAtUpdHistoryList* HistoryList(int site) const;

 private:
  class Sink;
  explicit CAutoUpdateTasks(CLISearchFolderView* tree);

  void OnSelected(const wxTreeItemId& item);
  void OnDatabaseOpened(IUserTable* database);
  LRESULT OnCommand(int command);
  LRESULT OnCommandState(int command);
  void OnTreeDestroy();
  // The task node map's entry of the item; 0, 0 when it has none.
  std::pair<int, std::int32_t> EntryOf(const wxTreeItemId& item) const;
  void RemoveTaskNode(const wxTreeItemId& item);
  CLISearchMainWnd* SearchWindow() const;

  CLISearchFolderView* tree_;
  CComPtr<Sink> sink_;
  CComPtr<IUnknown> advised_;
  DWORD cookie_ = 0;
  bool loaded_ = false;
  std::int32_t currentTaskId_ = 0;
  // The tasks whose runs the user started here and that have not ended.
  std::vector<std::int32_t> userRuns_;
  int currentSiteCode_ = 60;
  bool editBySelection_ = false;
};
