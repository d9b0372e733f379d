/*
 * Passes the update manager's events to its registered sinks, one after another on the calling
 * thread, so a slow sink delays whoever fired. The named methods only bind their arguments into a
 * call; one shared loop delivers them.
 */
#include "FolAtUpd/UpdateEvents.h"

HRESULT CProxy_IUpdateManagerEvents::Advise(IUpdateManagerEvents* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  std::lock_guard guard(lock_);
  // Empty places are not reused: after two sinks, a third gets cookie 3 even if the first has
  // left.
  sinks_.emplace_back(sink);
  *cookie = static_cast<DWORD>(sinks_.size());
  return S_OK;
}

HRESULT CProxy_IUpdateManagerEvents::Unadvise(DWORD cookie) {
  CComPtr<IUpdateManagerEvents> leaving;
  {
    std::lock_guard guard(lock_);
    // Testing for 0 first keeps cookie - 1 from wrapping; a repeated Unadvise finds its place
    // empty and fails.
    if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1]) return E_INVALIDARG;
    leaving = std::move(sinks_[cookie - 1]);
    sinks_[cookie - 1] = nullptr;
  }
  // Released outside the lock: a sink's last release may call back.
  return S_OK;
}

template <class Call>
HRESULT CProxy_IUpdateManagerEvents::Fire(Call call) {
  std::size_t count;
  {
    std::lock_guard guard(lock_);
    count = sinks_.size();
  }
  HRESULT result = S_OK;
  // The list never shrinks, so i stays a valid index between locks.
  for (std::size_t i = 0; i < count; ++i) {
    // This reference keeps the sink alive if it unadvises itself during the call.
    CComPtr<IUpdateManagerEvents> sink;
    {
      std::lock_guard guard(lock_);
      sink = sinks_[i];
    }
    // A failure does not stop the loop: E_FAIL followed by S_OK returns S_OK.
    if (sink) result = call(sink.Get());
  }
  return result;
}

HRESULT CProxy_IUpdateManagerEvents::Fire_OnAddDB(const std::string& path, IUpdateDB* database) {
  return Fire([&](IUpdateManagerEvents* sink) { return sink->OnAddDB(path, database); });
}

HRESULT CProxy_IUpdateManagerEvents::Fire_OnRemoveDB(IUpdateDB* database) {
  return Fire([&](IUpdateManagerEvents* sink) { return sink->OnRemoveDB(database); });
}

HRESULT CProxy_IUpdateManagerEvents::Fire_TaskFinish(IUpdateDB* database, IUpdateTask* task, std::int32_t count) {
  return Fire([&](IUpdateManagerEvents* sink) { return sink->TaskFinish(database, task, count); });
}

HRESULT CProxy_IUpdateManagerEvents::Fire_TaskChangeState(IUpdateDB* database, IUpdateTask* task, DownState state) {
  return Fire([&](IUpdateManagerEvents* sink) { return sink->TaskChangeState(database, task, state); });
}

HRESULT CProxy_IUpdateManagerEvents::Fire_OnUpdateStart() {
  return Fire([](IUpdateManagerEvents* sink) { return sink->OnUpdateStart(); });
}

// CUpdateManager::Stop fires this after its runners stopped without failure; EndPass does not.
HRESULT CProxy_IUpdateManagerEvents::Fire_OnUpdateStop() {
  return Fire([](IUpdateManagerEvents* sink) { return sink->OnUpdateStop(); });
}

HRESULT CProxy_IUpdateManagerEvents::Fire_OnError(const std::string& text) {
  return Fire([&](IUpdateManagerEvents* sink) { return sink->OnError(text); });
}
