#pragma once
// CUpdateServerSink: the configuration's update settings reach the running
// auto-update server through its IUpdateManager. The server is asked for
// (and started when need be) only when a setting changes.

#include <functional>

#include "Folivex/core/IUpdateInfoSink.h"
#include "Folivex/core/IUpdateManager.h"
#include "Platform/ComPtr.h"

class CUpdateServerSink : public IUpdateInfoSink {
 public:
  // `getServer` gives the server object (borrowed) or null; the program
  // passes CSysManager::GetUpdateManager with the start flag.
  explicit CUpdateServerSink(std::function<IUnknown*()> getServer) : getServer_(std::move(getServer)) {}

  bool Connect() override;
  HRESULT SetOneCount(long count) override;
  HRESULT SetShowUpdateTip(bool show) override;
  HRESULT GetUseAutoUpdate(bool* use) override;
  HRESULT SetUseAutoUpdate(bool use) override;
  HRESULT SetPolicyTimer(long cycle, long week, long time) override;
  HRESULT MarkUpdateDue() override;

 private:
  std::function<IUnknown*()> getServer_;
  CComPtr<IUpdateManager> server_;
};
