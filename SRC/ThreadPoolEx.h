#pragma once
// CThreadPoolEx: a fixed number of worker threads that run IRunObject items
// in queue order. Idle workers sleep on a condition variable; an item runs
// outside the pool's lock. An exception an item throws ends at its worker
// with a trace record; the item ends like any other and the pool goes on.
//
// Stopping cancels the running items, drops the queued ones and gives each
// worker 1000 ms (and 10 ms more) to end. A worker still inside Run after
// that is left to finish on its own and logged: a thread is never killed, as
// that would leave locks held and objects half-written. What such a worker
// uses of the pool lives in a state it shares, so it outlives the pool.

#include <memory>

class IRunObject;
struct IUnknown;

class CThreadPoolEx {
 public:
  // How long Stop waits for each worker, then once more before giving up.
  static constexpr int kStopWaitMs = 1000;
  static constexpr int kStopGraceMs = 10;

  // With startNow, throws the integer 1 when the workers cannot be started.
  explicit CThreadPoolEx(int workers, bool startNow = false);
  virtual ~CThreadPoolEx();
  CThreadPoolEx(const CThreadPoolEx&) = delete;
  CThreadPoolEx& operator=(const CThreadPoolEx&) = delete;

  // The number of workers the next Start makes.
  void SetWorkerCount(int workers) { workerCount_ = workers; }
  int GetWorkerCount() const { return workerCount_; }

  // Starts the workers; true and nothing more when they run already.
  bool Start();
  // Queues the item at the back when position is 1, else at the front, and
  // wakes an idle worker.
  void AddTask(IRunObject* item, int position);
  // Cancels what runs, drops what waits and ends the workers; the pool can
  // be started again.
  void Stop();
  bool IsStarted() const { return static_cast<bool>(state_); }

  // Whether an item for the object waits in the queue or runs.
  bool FindTask(IUnknown* object);
  // Drops the first queued item for the object (destroying it when it is
  // auto-delete); without one, cancels the first running item for it,
  // which stays with its worker. Items are destroyed after the pool's lock
  // is released, so their destructors may call the pool again.
  void RemoveTask(IUnknown* object);
  // Drops every queued item and cancels every running one.
  void RemoveAllTasks();

 private:
  struct State;
  struct Worker;

  static void WorkerProc(std::shared_ptr<State> state, std::shared_ptr<Worker> worker);
  // Under the lock: hands out the first queued item and marks the worker busy.
  static IRunObject* TakeTask(State& state, Worker& worker);
  static void SetIdle(State& state, Worker& worker);
  // Drops the queue of a pool that was never started (or is stopping).
  static void CancelAndDrop(State& state);
  // The queue of a running pool, else of the one not started yet.
  State& CurrentState() { return state_ ? *state_ : *pending_; }

  int workerCount_;
  std::shared_ptr<State> state_;  // null while stopped
  std::shared_ptr<State> pending_;  // the queue of a pool not started yet
};
