#pragma once
// CTaskRunner: what the engine's two task runners share: the thread count,
// the workers and the tasks they run, Suspend/Resume and Stop. A runner
// gives its workers' loop (Work) and its state.
//
// One lock guards the lists; tasks are started and stopped outside it, so a
// task may call back into the runner. Workers end on their own or at Stop;
// ended workers are joined when workers are started again and at Stop.
// Stop from a worker thread (a task stopping its own runner) does not wait
// for that worker, which ends after its task. A task that has not ended
// within the stop wait of its Stop is abandoned: its worker is let go (it
// ends with the task, whenever that is), the runner no longer counts it and
// Stop returns, so that its caller is never held by one task. Each worker holds a reference
// to its runner, so the runner outlives its workers: a client that starts a
// runner stops it before releasing it.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "FolIO/ITaskRunner.h"
#include "Platform/ComObject.h"
#include "SRC/TraceLog.h"

template <class OwnInterface>
class CTaskRunner : public CComObjectRoot<ITaskRunner, OwnInterface> {
 public:
  HRESULT get_ThreadCount(std::int32_t* count) override {
    if (!count) return E_POINTER;
    std::lock_guard guard(lock_);
    *count = threadCount_;
    return S_OK;
  }

  HRESULT put_ThreadCount(std::int32_t count) override {
    if (count < 1) return E_INVALIDARG;
    std::lock_guard guard(lock_);
    threadCount_ = count;
    return S_OK;
  }

  HRESULT get_State(std::int32_t* state) override {
    if (!state) return E_POINTER;
    std::lock_guard guard(lock_);
    *state = IsRunning() ? 1 : 0;
    return S_OK;
  }

  HRESULT Start() override {
    JoinWorkers([](const Worker& worker) { return worker.ended; });
    std::lock_guard guard(lock_);
    stopping_ = false;
    started_ = true;
    StartWorkers(threadCount_);
    return S_OK;
  }

  HRESULT Suspend() override {
    std::lock_guard guard(lock_);
    suspended_ = true;
    return S_OK;
  }

  HRESULT Resume() override {
    {
      std::lock_guard guard(lock_);
      suspended_ = false;
    }
    changed_.notify_all();
    return S_OK;
  }

  HRESULT Stop() override {
    std::vector<CComPtr<ITask>> running;
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
      started_ = false;
      running = running_;
    }
    changed_.notify_all();
    for (const CComPtr<ITask>& task : running) task->Stop();
    AbandonTasksStillRunning();
    JoinWorkers([](const Worker& worker) { return !worker.abandoned; });
    return S_OK;
  }

  // How long Stop waits for the running tasks to end.
  void SetStopWait(std::chrono::milliseconds wait) {
    std::lock_guard guard(lock_);
    stopWait_ = wait;
  }

 protected:
  struct Worker {
    std::thread thread;
    bool ended = false;
    // Let go by Stop while its task still ran.
    bool abandoned = false;
  };

  CTaskRunner() = default;
  // The last reference may go on a worker, after its loop: that thread is
  // let go, the others have ended.
  ~CTaskRunner() override {
    for (Worker& worker : workers_)
      if (worker.thread.joinable()) worker.thread.detach();
  }

  // Under lock_.
  virtual bool IsRunning() const = 0;
  // A worker's loop; returns when the worker ends.
  virtual void Work() = 0;

  // Under lock_: starts workers until `count` of them live.
  void StartWorkers(std::int32_t count) {
    std::int32_t live = LiveWorkers();
    for (; live < count; ++live) {
      Worker& worker = workers_.emplace_back();
      this->AddRef();
      worker.thread = std::thread([this, &worker] {
        Work();
        {
          std::lock_guard guard(lock_);
          worker.ended = true;
        }
        this->Release();
      });
    }
  }

  // Under lock_: the live workers.
  std::int32_t LiveWorkers() const {
    std::int32_t live = 0;
    for (const Worker& worker : workers_) live += worker.ended || worker.abandoned ? 0 : 1;
    return live;
  }

  // One task on the calling worker, which listed it in running_ under the
  // lock when it took it, so that Stop reaches it and it is not taken twice.
  // Whatever it throws is logged and the worker goes on.
  void RunTask(const CComPtr<ITask>& task) {
    {
      std::lock_guard guard(lock_);
      runningOn_.emplace_back(task.Get(), std::this_thread::get_id());
    }
    try {
      task->Start();
    } catch (const std::exception& error) {
      LogEscaped(error.what());
    } catch (...) {
      LogEscaped("an exception of an unknown type");
    }
    std::lock_guard guard(lock_);
    std::erase_if(running_, [&](const CComPtr<ITask>& running) { return running.Get() == task.Get(); });
    std::erase_if(runningOn_, [&](const auto& run) {
      return run.first == task.Get() && run.second == std::this_thread::get_id();
    });
    changed_.notify_all();
  }

  // Under lock_.
  bool IsTaskRunning(ITask* task) const {
    for (const CComPtr<ITask>& running : running_)
      if (running.Get() == task) return true;
    return false;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::int32_t threadCount_ = 1;
  bool started_ = false;
  bool stopping_ = false;
  bool suspended_ = false;
  std::vector<CComPtr<ITask>> running_;
  std::list<Worker> workers_;

 private:
  // Under lock_: the worker thread that runs the task (none yet: the
  // default id).
  std::thread::id ThreadOf(ITask* task) const {
    for (const auto& [running, thread] : runningOn_)
      if (running == task) return thread;
    return {};
  }

  // Waits up to the stop wait for the running tasks (but the calling
  // worker's own) to end, then lets the workers of those still running go.
  void AbandonTasksStillRunning() {
    std::unique_lock guard(lock_);
    const std::thread::id self = std::this_thread::get_id();
    const auto othersEnded = [&] {
      return std::all_of(running_.begin(), running_.end(),
                         [&](const CComPtr<ITask>& task) { return ThreadOf(task.Get()) == self; });
    };
    if (changed_.wait_for(guard, stopWait_, othersEnded)) return;
    std::vector<std::thread::id> stuck;
    for (auto it = running_.begin(); it != running_.end();) {
      const std::thread::id thread = ThreadOf(it->Get());
      if (thread == self) {
        ++it;
        continue;
      }
      TRACE_LOG(TraceLevel::Warning, "A task (%p) did not end within %lld ms of its stop: its run is abandoned",
                static_cast<void*>(it->Get()), static_cast<long long>(stopWait_.count()));
      stuck.push_back(thread);
      it = running_.erase(it);
    }
    for (Worker& worker : workers_) {
      if (worker.ended || std::find(stuck.begin(), stuck.end(), worker.thread.get_id()) == stuck.end()) continue;
      worker.thread.detach();
      worker.abandoned = true;
    }
  }

  std::chrono::milliseconds stopWait_{3000};
  std::vector<std::pair<ITask*, std::thread::id>> runningOn_;

  static void LogEscaped(const char* what) {
    TRACE_LOG(TraceLevel::Exception, "A task's run ended with an exception: %s", what);
  }

 protected:
  // Joins and drops the workers `which` chooses, outside the lock; the
  // calling thread's own worker is left to end by itself.

  template <class Which>
  void JoinWorkers(Which which) {
    std::list<Worker> leaving;
    {
      std::lock_guard guard(lock_);
      for (auto it = workers_.begin(); it != workers_.end();) {
        const auto next = std::next(it);
        if (which(*it) && it->thread.get_id() != std::this_thread::get_id())
          leaving.splice(leaving.end(), workers_, it);
        it = next;
      }
    }
    for (Worker& worker : leaving)
      if (worker.thread.joinable()) worker.thread.join();
  }
};
