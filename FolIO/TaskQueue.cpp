#include "FolIO/TaskQueue.h"

#include <algorithm>

HRESULT CTaskQueue::Stop() {
  const HRESULT hr = CTaskRunner::Stop();
  std::deque<CComPtr<ITask>> dropped;
  {
    std::lock_guard guard(lock_);
    dropped.swap(queue_);
  }
  for (const CComPtr<ITask>& task : dropped) task->Stop();
  return hr;
}

bool CTaskQueue::IsQueued(ITask* task) const {
  return std::any_of(queue_.begin(), queue_.end(), [&](const CComPtr<ITask>& queued) { return queued.Get() == task; });
}

bool CTaskQueue::HasToldItsEnd(ITask* task) {
  VARIANT_BOOL told = VARIANT_FALSE;
  CComPtr<ITaskRunEnd> end;
  if (SUCCEEDED(task->QueryInterface(ITaskRunEnd::kIID, reinterpret_cast<void**>(&end))) && end) {
    if (FAILED(end->QueryEndTold(&told))) return false;
  } else if (FAILED(task->QueryFinished(&told))) {
    return false;
  }
  return told != VARIANT_FALSE;
}

HRESULT CTaskQueue::Add(ITask* const* tasks, std::int32_t count) {
  if (count < 0) return E_INVALIDARG;
  if (!tasks && count > 0) return E_POINTER;
  std::vector<CComPtr<ITask>> waiting;
  {
    std::lock_guard guard(lock_);
    // The workers free for a task now, after those already queued.
    std::int64_t idle = 0;
    if (started_ && !suspended_)
      idle = std::int64_t{LiveWorkers()} - std::int64_t(running_.size()) - std::int64_t(queue_.size());
    for (std::int32_t i = 0; i < count; ++i) {
      ITask* task = tasks[i];
      if (!task || IsQueued(task)) continue;
      if (IsTaskRunning(task)) {
        // A task asked for while it runs is running already; but one whose
        // run has told its end, well or not (a client that starts the next
        // run on that end), runs once more after it, on this worker or the
        // next free one, instead of being dropped unsaid.
        if (!HasToldItsEnd(task)) continue;
        queue_.emplace_back(task);
        continue;
      }
      queue_.emplace_back(task);
      if (idle > 0)
        --idle;
      else
        waiting.emplace_back(task);
    }
  }
  changed_.notify_all();
  for (const CComPtr<ITask>& task : waiting) task->MarkWaiting();
  return S_OK;
}

HRESULT CTaskQueue::Remove(ITask* const* tasks, std::int32_t count) {
  if (count < 0) return E_INVALIDARG;
  if (!tasks && count > 0) return E_POINTER;
  std::lock_guard guard(lock_);
  for (std::int32_t i = 0; i < count; ++i)
    std::erase_if(queue_, [&](const CComPtr<ITask>& queued) { return tasks[i] && queued.Get() == tasks[i]; });
  return S_OK;
}

bool CTaskQueue::IsRunning() const { return started_; }

void CTaskQueue::Work() {
  for (;;) {
    CComPtr<ITask> task;
    {
      std::unique_lock lock(lock_);
      // A task still on its way out of an earlier run waits for it.
      const auto next = [&] {
        return std::find_if(queue_.begin(), queue_.end(),
                            [&](const CComPtr<ITask>& queued) { return !IsTaskRunning(queued.Get()); });
      };
      changed_.wait(lock, [&] { return stopping_ || (!suspended_ && next() != queue_.end()); });
      if (stopping_) return;
      const auto taken = next();
      task = std::move(*taken);
      queue_.erase(taken);
      running_.push_back(task);
    }
    RunTask(task);
  }
}
