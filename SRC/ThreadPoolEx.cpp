#include "SRC/ThreadPoolEx.h"

#include "SRC/RunObject.h"
#include "SRC/TraceLog.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace {

// An exception thrown by an item ends at its worker, with a trace record:
// one failing job must not end the process and the pool goes on.
template <class Step>
void RunGuarded(const char* step, Step&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    TRACE_LOG(TraceLevel::Error, "工作项%s时出现异常：%s", step, e.what());
  } catch (...) {
    TRACE_LOG(TraceLevel::Error, "工作项%s时出现未知异常", step);
  }
}

}  // namespace

struct CThreadPoolEx::Worker {
  std::thread thread;
  IRunObject* item = nullptr;  // the item it runs; null when idle
  bool ended = false;
};

struct CThreadPoolEx::State {
  std::mutex lock;
  std::condition_variable wake;   // a task was queued, or the pool stops
  std::condition_variable ended;  // a worker ended
  std::deque<IRunObject*> queue;
  std::map<int, std::shared_ptr<Worker>> workers;  // in start order
  bool shutdown = false;
};

CThreadPoolEx::CThreadPoolEx(int workers, bool startNow)
    : workerCount_(workers), pending_(std::make_shared<State>()) {
  if (startNow && !Start())
    throw 1;
}

CThreadPoolEx::~CThreadPoolEx() {
  Stop();
}

bool CThreadPoolEx::Start() {
  if (state_)
    return true;
  // Items queued before the start are the new workers' first tasks.
  auto state = pending_ ? pending_ : std::make_shared<State>();
  pending_.reset();
  state_ = state;
  for (int i = 0; i < workerCount_; ++i) {
    auto worker = std::make_shared<Worker>();
    std::lock_guard guard(state->lock);
    try {
      worker->thread = std::thread(&CThreadPoolEx::WorkerProc, state, worker);
    } catch (const std::system_error&) {
      return false;  // the workers made so far stay
    }
    state->workers.emplace(i, std::move(worker));
  }
  return true;
}

void CThreadPoolEx::AddTask(IRunObject* item, int position) {
  State& state = CurrentState();
  {
    std::lock_guard guard(state.lock);
    if (position == 1)
      state.queue.push_back(item);
    else
      state.queue.push_front(item);
  }
  // The predicate wait in WorkerProc re-reads the queue under the lock, so a
  // task queued between a worker's check and its sleep is never missed.
  state.wake.notify_one();
}

IRunObject* CThreadPoolEx::TakeTask(State& state, Worker& worker) {
  if (state.queue.empty())
    return nullptr;
  worker.item = state.queue.front();
  state.queue.pop_front();
  return worker.item;
}

void CThreadPoolEx::SetIdle(State& state, Worker& worker) {
  std::lock_guard guard(state.lock);
  worker.item = nullptr;
}

void CThreadPoolEx::WorkerProc(std::shared_ptr<State> state, std::shared_ptr<Worker> worker) {
  for (;;) {
    IRunObject* item = nullptr;
    {
      std::unique_lock guard(state->lock);
      state->wake.wait(guard, [&] { return state->shutdown || !state->queue.empty(); });
      if (state->shutdown)
        break;
      item = TakeTask(*state, *worker);
    }
    bool autoDelete = true;
    RunGuarded("运行", [&] {
      item->OnBeforeRun();
      autoDelete = item->IsAutoDelete();
      item->Run();
    });
    // Idle before the item goes, so that a stopping thread never cancels
    // an item that was already destroyed. An item whose run threw ends the
    // way any other does, so its owner still hears of its end.
    SetIdle(*state, *worker);
    if (autoDelete)
      RunGuarded("销毁", [&] { item->Destroy(); });
    else
      RunGuarded("结束", [&] { item->OnAfterRun(); });
  }
  std::lock_guard guard(state->lock);
  worker->ended = true;
  state->ended.notify_all();
}

void CThreadPoolEx::CancelAndDrop(State& state) {
  for (auto& [id, worker] : state.workers)
    if (worker->item)
      worker->item->Cancel();
  for (IRunObject* item : state.queue)
    if (item->IsAutoDelete())
      item->Destroy();
  state.queue.clear();
}

void CThreadPoolEx::Stop() {
  if (!state_) {
    std::lock_guard guard(pending_->lock);
    CancelAndDrop(*pending_);
    return;
  }
  std::shared_ptr<State> state = std::move(state_);
  pending_ = std::make_shared<State>();
  std::map<int, std::shared_ptr<Worker>> workers;
  {
    std::lock_guard guard(state->lock);
    CancelAndDrop(*state);
    state->shutdown = true;
    workers = state->workers;
  }
  state->wake.notify_all();

  // One worker after the other, each with its own wait, as a stuck worker
  // must not shorten the time the next one gets.
  for (const auto& entry : workers) {
    const Worker& worker = *entry.second;
    std::unique_lock guard(state->lock);
    state->ended.wait_for(guard, std::chrono::milliseconds(kStopWaitMs), [&] { return worker.ended; });
  }
  for (const auto& entry : workers) {
    Worker& worker = *entry.second;
    bool ended = false;
    {
      std::unique_lock guard(state->lock);
      ended = state->ended.wait_for(guard, std::chrono::milliseconds(kStopGraceMs), [&] { return worker.ended; });
    }
    if (ended) {
      worker.thread.join();
    } else {
      TRACE_LOG(TraceLevel::Warning, "工作线程%d未能在%d毫秒内结束，不再等待", entry.first,
                kStopWaitMs + kStopGraceMs);
      worker.thread.detach();
    }
  }
  std::lock_guard guard(state->lock);
  state->workers.clear();
}

bool CThreadPoolEx::FindTask(IUnknown* object) {
  State& state = CurrentState();
  std::lock_guard guard(state.lock);
  for (IRunObject* item : state.queue)
    if (item->IsSameObject(object))
      return true;
  for (auto& [id, worker] : state.workers)
    if (worker->item && worker->item->IsSameObject(object))
      return true;
  return false;
}

void CThreadPoolEx::RemoveTask(IUnknown* object) {
  IRunObject* dropped = nullptr;
  {
    State& state = CurrentState();
    std::lock_guard guard(state.lock);
    for (auto it = state.queue.begin(); it != state.queue.end(); ++it)
      if ((*it)->IsSameObject(object)) {
        dropped = *it;
        state.queue.erase(it);
        break;
      }
    if (!dropped) {
      for (auto& [id, worker] : state.workers)
        if (worker->item && worker->item->IsSameObject(object)) {
          worker->item->Cancel();
          break;
        }
      return;
    }
  }
  if (dropped->IsAutoDelete())
    dropped->Destroy();
}

void CThreadPoolEx::RemoveAllTasks() {
  std::deque<IRunObject*> dropped;
  {
    State& state = CurrentState();
    std::lock_guard guard(state.lock);
    dropped.swap(state.queue);
    for (auto& [id, worker] : state.workers)
      if (worker->item)
        worker->item->Cancel();
  }
  for (IRunObject* item : dropped)
    if (item->IsAutoDelete())
      item->Destroy();
}
