#pragma once
// CUpdateManagerProxy: the main program's UpdateManager, which reaches the
// auto-update server's manager over the session bus (FolAtUpd's
// UpdateManager.xml). The system manager creates it through the class
// registry once the server runs (RegisterUpdateManagerProxyClass).
//
// Databases and tasks are named across the bus by file and id: the proxy
// hands out CUpdateDBProxy and CUpdateTaskProxy objects that carry those.
// A task proxy holds a copy of the task's fields; its setters change the
// copy and Submit sends it.
//
// The server's signals arrive on the connection's thread and are handed to
// the user-interface thread, which calls the sinks (IUpdateManagerEvents).
// Calls may be made from any thread; on the user-interface thread the
// windows paint and the program's events run while a call waits for the
// server (the user's input waits for its answer). A failed call answers
// the server's result code and leaves its text as the thread's error info.

#include <chrono>
#include "Folivex/core/IAppManager.h"
#include "Folivex/core/IUpdateManager.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"

#include <memory>

class UpdateServerClient;

class CUpdateManagerProxy final
    : public CComObjectRoot<IUpdateManager, IAppManager, IUpdateManagerEventSource, ISupportErrorInfo> {
 public:
  // How long a call waits for the server's answer: longer than the server's
  // own longest call (a stop that waits for its two runners).
  static constexpr std::chrono::seconds kCallTimeout{8};

  // `callTimeout`: a shorter wait for a caller that knows its server answers
  // at once or not at all.
  explicit CUpdateManagerProxy(std::chrono::milliseconds callTimeout = kCallTimeout);
  ~CUpdateManagerProxy() override;

  // IUpdateManager
  HRESULT AddDB(const std::string& path, IUpdateDB** database) override;
  HRESULT RemoveDB(const Variant& database) override;
  HRESULT FindDB(const std::string& path, IUpdateDB** database) override;
  HRESULT get_UpdateDBs(IUpdateDBCollection** databases) override;
  HRESULT get_Cycle(std::int32_t* cycle) override;
  HRESULT get_Week(std::int32_t* week) override;
  HRESULT get_Time(std::int32_t* time) override;
  HRESULT Start() override;
  HRESULT Stop() override;
  HRESULT get_UseAutoUpdate(VARIANT_BOOL* use) override;
  HRESULT put_UseAutoUpdate(VARIANT_BOOL use) override;
  HRESULT SetPolicyTimer(std::int32_t cycle, std::int32_t week, std::int32_t time) override;
  HRESULT get_LastUpdateTime(double* time) override;
  HRESULT get_OneCount(std::int32_t* count) override;
  HRESULT put_OneCount(std::int32_t count) override;
  HRESULT get_ThreadCount(std::int32_t* count) override;
  HRESULT put_ThreadCount(std::int32_t count) override;
  HRESULT Save() override;
  HRESULT UpdateTasks(IUpdateTask* const* tasks, std::int32_t count) override;
  HRESULT StopTasks(IUpdateTask* const* tasks, std::int32_t count) override;
  HRESULT FindTask(const std::string& path, std::uint32_t id, IUpdateTask** task) override;
  HRESULT RemoveTask(const std::string& path, std::uint32_t id) override;
  HRESULT UpdateTask(const std::string& path, std::uint32_t id) override;
  HRESULT get_ShowUpdateTip(VARIANT_BOOL* show) override;
  HRESULT put_ShowUpdateTip(VARIANT_BOOL show) override;
  HRESULT MarkUpdateDue() override;

  // IAppManager
  HRESULT GetProcessId(std::int32_t* id) override;
  HRESULT GetMainWnd(std::int32_t* window) override;
  HRESULT GetAppPath(std::string* path) override;
  HRESULT GetAppName(std::string* name) override;
  HRESULT Quit(std::int32_t code, const std::string& reason) override;

  // IUpdateManagerEventSource
  HRESULT Advise(IUpdateManagerEvents* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;

  HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

 private:
  std::shared_ptr<UpdateServerClient> client_;
};

// Serves the class UpdateManager in this process with CUpdateManagerProxy.
void RegisterUpdateManagerProxyClass();
