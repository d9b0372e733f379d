/*
 * Runs tasks pulled one at a time from a source: Wake starts workers, and each loops in Work until
 * the source has no more or the pool stops.
 */
#include "FolIO/TaskPool.h"

HRESULT CTaskPool::SetTaskSource(ITaskManager* source) {
  std::lock_guard guard(lock_);
  source_ = source;
  return S_OK;
}

HRESULT CTaskPool::Wake(std::int32_t count) {
  // Must precede the guard: JoinWorkers takes lock_ itself, and the mutex is not recursive.
  JoinWorkers([](const Worker& worker) { return worker.ended; });
  std::lock_guard guard(lock_);
  if (count > 0) threadCount_ = count;
  stopping_ = false;
  started_ = true;
  StartWorkers(threadCount_);
  return S_OK;
}

bool CTaskPool::IsRunning() const { return LiveWorkers() > 0; }

void CTaskPool::Work() {
  for (;;) {
    CComPtr<ITaskManager> source;
    {
      std::unique_lock lock(lock_);
      changed_.wait(lock, [&] { return stopping_ || !suspended_; });
      if (stopping_ || !source_) return;
      // The worker's own reference keeps the source alive while it is asked outside the lock, even
      // if SetTaskSource replaces it meanwhile.
      source = source_;
    }
    CComPtr<ITask> task;
    HRESULT hr = E_FAIL;
    try {
      hr = source->GetNextTask(&task);
    } catch (const std::exception& error) {
      TRACE_LOG(TraceLevel::Exception, "The task source failed: %s", error.what());
    }
    if (hr != S_OK || !task) return;
    {
      std::lock_guard guard(lock_);
      // A task taken while the pool stops is left for the next pass.
      if (stopping_) return;
      running_.push_back(task);
    }
    RunTask(task);
  }
}
