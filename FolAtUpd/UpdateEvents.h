#pragma once
// CProxy_IUpdateManagerEvents: the update manager's connection point. Sinks
// keep their place in the order they came; a sink that leaves leaves an
// empty place, so the cookies of the others stay valid.
//
// Firing reads the number of places once and looks each sink up under the
// lock, calling it without: a sink may advise or unadvise (itself or
// another) while it is called. A sink that left before its turn is skipped;
// one that comes during an event hears the next one. Several threads fire
// at once (the runners' workers, client calls).

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "FolAtUpd/IUpdateManager.h"
#include "Platform/ComPtr.h"

class CProxy_IUpdateManagerEvents {
 public:
  // As IUpdateManagerEventSource, which the manager answers with these.
  HRESULT Advise(IUpdateManagerEvents* sink, DWORD* cookie);
  HRESULT Unadvise(DWORD cookie);

  // Each returns the last sink's result, S_OK with none.
  HRESULT Fire_OnAddDB(const std::string& path, IUpdateDB* database);
  HRESULT Fire_OnRemoveDB(IUpdateDB* database);
  HRESULT Fire_TaskFinish(IUpdateDB* database, IUpdateTask* task, std::int32_t count);
  HRESULT Fire_TaskChangeState(IUpdateDB* database, IUpdateTask* task, DownState state);
  HRESULT Fire_OnUpdateStart();
  HRESULT Fire_OnUpdateStop();
  HRESULT Fire_OnError(const std::string& text);

 private:
  template <class Call>
  HRESULT Fire(Call call);

  std::mutex lock_;
  // Cookie n is place n - 1.
  std::vector<CComPtr<IUpdateManagerEvents>> sinks_;
};
