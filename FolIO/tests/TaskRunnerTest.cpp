// The engine's task runners with tasks that record what happens to them:
// how many run at once, in which order, which were told to wait or stop.
// A task may hold until the test lets it go or until it is stopped.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "FolIO/TaskPool.h"
#include "FolIO/TaskQueue.h"
#include "tests/support/WaitDeadline.h"

namespace {

using namespace std::chrono_literals;

// What all tasks of one test share.
struct Journal {
  // Guards the fields below and also the flags the tasks keep for themselves, so a predicate
  // passed to WaitFor sees the counts, the lists and those flags at one moment.
  std::mutex lock;
  std::condition_variable changed;
  // Names are appended at the start of a run, so a task that runs twice appears twice.
  std::vector<std::string> started;
  std::vector<std::string> ended;
  std::vector<std::string> waiting;
  std::vector<std::string> stopped;
  int running = 0;
  // The highest value `running` has reached. CJournalTask keeps it up to date; CFailingRun does
  // not touch it.
  int mostAtOnce = 0;
  // Never goes back to false, so a holding task that starts after Release passes straight through.
  bool released = false;

  // Waits (at most 20 s, so that a fault fails instead of hanging) until
  // `done` holds under the lock.
  template <class Done>
  bool WaitFor(Done done) {
    std::unique_lock guard(lock);
    // `done` runs with the lock held, and std::mutex is not recursive, so it must read the fields
    // directly and not lock again. On a timeout the result is what `done` returns at that moment.
    return changed.wait_for(guard, 20s, done);
  }
  void Release() {
    std::lock_guard guard(lock);
    released = true;
    // Wakes all waiters, since the test and several tasks wait on this one condition for different
    // things.
    changed.notify_all();
  }
};

// FinishThenHold tells its end (QueryFinished) and then holds, as a run
// does whose finish is out while it still closes its database.
enum class Behaviour { Quick, Hold, HoldUntilStopped, Throw, FinishThenHold };

// Writes its start, end, stop and waiting mark into the shared Journal and behaves as told in
// between. It keeps a reference to the Journal, which must therefore outlive the run, even when a
// runner has let the task go.
class CJournalTask final : public CComObjectRoot<ITask> {
 public:
  CJournalTask(Journal& journal, std::string name, Behaviour behaviour)
      : journal_(journal), name_(std::move(name)), behaviour_(behaviour) {}

  HRESULT Start() override {
    // Held for the whole of Start except inside the waits below, which release it. Other tasks can
    // therefore enter while this one holds, and a Quick task starts and ends in one locked step
    // that the test cannot see half done.
    std::unique_lock guard(journal_.lock);
    journal_.started.push_back(name_);
    // With one task holding, a second raises running from 1 to 2 and mostAtOnce becomes max(1, 2)
    // = 2. It stays 2 when running falls again.
    journal_.mostAtOnce = std::max(journal_.mostAtOnce, ++journal_.running);
    journal_.changed.notify_all();
    // The same object can be started again, so a new run must not begin with the finish of the
    // last one.
    finished_ = false;
    if (behaviour_ == Behaviour::FinishThenHold) {
      // The test sees this once the wait below releases the lock: the finish is then told while
      // Start has not yet returned.
      finished_ = true;
      journal_.changed.notify_all();
    }
    // Looks at `released` alone, so Stop does not end these two behaviours. That is what makes a
    // Hold task deaf to its stop.
    if (behaviour_ == Behaviour::Hold || behaviour_ == Behaviour::FinishThenHold)
      journal_.changed.wait(guard, [&] { return journal_.released; });
    // stop_ is never reset, so a task stopped before its start would not block here.
    if (behaviour_ == Behaviour::HoldUntilStopped) journal_.changed.wait(guard, [&] { return stop_; });
    --journal_.running;
    journal_.ended.push_back(name_);
    journal_.changed.notify_all();
    // Thrown after the bookkeeping, so `ended` and `running` are right for a failing task too. The
    // guard unlocks as the exception leaves.
    if (behaviour_ == Behaviour::Throw) throw std::runtime_error("the plug-in failed");
    return S_OK;
  }
  // Notes the call and raises the flag without waiting for the run. A task that was never started
  // is recorded here as well, which lets a test see who was told to stop.
  HRESULT Stop() override {
    std::lock_guard guard(journal_.lock);
    journal_.stopped.push_back(name_);
    stop_ = true;
    journal_.changed.notify_all();
    return S_OK;
  }
  // Turns true for FinishThenHold alone; the other behaviours answer VARIANT_FALSE even after
  // Start has returned.
  HRESULT QueryFinished(VARIANT_BOOL* finished) override {
    std::lock_guard guard(journal_.lock);
    *finished = finished_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // Takes no lock because it is called from a WaitFor predicate, where the lock is already held
  // and a second lock on the same thread would not be allowed.
  bool Finished() const { return finished_; }
  HRESULT MarkWaiting() override {
    std::lock_guard guard(journal_.lock);
    journal_.waiting.push_back(name_);
    return S_OK;
  }

 private:
  Journal& journal_;
  std::string name_;
  Behaviour behaviour_;
  bool stop_ = false;
  bool finished_ = false;
};

// Hands out its tasks in order, each once.
class CListSource final : public CComObjectRoot<ITaskManager> {
 public:
  void Push(const CComPtr<ITask>& task) {
    // Pool workers may ask for tasks on several threads while the test is still pushing.
    std::lock_guard guard(lock_);
    tasks_.push_back(task);
  }
  HRESULT GetNextTask(ITask** task) override {
    std::lock_guard guard(lock_);
    *task = nullptr;
    // An empty list is no error: the caller gets S_FALSE, a success code, and a null task.
    if (tasks_.empty()) return S_FALSE;
    *task = tasks_.front().Detach();
    // Detach has passed the reference to the caller, so the entry erased here is an empty pointer
    // and releases nothing.
    tasks_.erase(tasks_.begin());
    return S_OK;
  }
  HRESULT HasTask(VARIANT_BOOL* has) override {
    std::lock_guard guard(lock_);
    *has = tasks_.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }

 private:
  std::mutex lock_;
  std::vector<CComPtr<ITask>> tasks_;
};

// A run that fails: it tells its end (ITaskRunEnd, never QueryFinished)
// and then holds until released.
class CFailingRun final : public CComObjectRoot<ITask, ITaskRunEnd> {
 public:
  CFailingRun(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

  HRESULT Start() override {
    std::unique_lock guard(journal_.lock);
    journal_.started.push_back(name_);
    ++journal_.running;
    // Set under the lock before the wait, so the end is told while Start still has to return its
    // E_FAIL.
    endTold_ = true;
    journal_.changed.notify_all();
    journal_.changed.wait(guard, [&] { return journal_.released; });
    --journal_.running;
    journal_.ended.push_back(name_);
    journal_.changed.notify_all();
    return E_FAIL;
  }
  // Does not cut the run short: Start returns after Journal::Release and not before.
  HRESULT Stop() override { return S_OK; }
  // Stays false from start to end, so a runner that asks this alone would take the run for
  // unfinished and miss the end told by QueryEndTold.
  HRESULT QueryFinished(VARIANT_BOOL* finished) override {
    *finished = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT QueryEndTold(VARIANT_BOOL* told) override {
    std::lock_guard guard(journal_.lock);
    *told = endTold_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT MarkWaiting() override { return S_OK; }
  // Read without locking for the same reason as CJournalTask::Finished: the calling predicate
  // already holds the lock.
  bool EndTold() const { return endTold_; }

 private:
  Journal& journal_;
  std::string name_;
  bool endTold_ = false;
};

// The temporary from MakeComObject lives to the end of the full expression, so the object still
// exists while the returned CComPtr is built from its raw pointer.
CComPtr<ITask> MakeTask(Journal& journal, const std::string& name, Behaviour behaviour = Behaviour::Quick) {
  return CComPtr<ITask>(MakeComObject<CJournalTask>(journal, name, behaviour).Get());
}

std::int32_t StateOf(ITaskRunner* runner) {
  // Neither of the values the tests expect (0 for not running, 1 for running), so a call that
  // leaves the state unset is noticed.
  std::int32_t state = -1;
  EXPECT_EQ(runner->get_State(&state), S_OK);
  return state;
}

// A pool that has ended its workers reports not running; the state is read
// until then, since the last worker ends just after its last task.
bool PoolEnds(ITaskRunner* pool) {
  return Folivex::Test::PollUntil([&] { return StateOf(pool) == 0; });
}

TEST(TaskPoolTest, TwoThreadsRunFourTasksNeverMoreThanTwoAtOnceThenStopRunning) {
  Journal journal;
  const auto source = MakeComObject<CListSource>();
  // All four hold, so a worker cannot slip on to a third task before Release and the count of
  // running tasks stays put while it is checked.
  for (const char* name : {"a", "b", "c", "d"}) source->Push(MakeTask(journal, name, Behaviour::Hold));
  const auto pool = MakeComObject<CTaskPool>();
  EXPECT_EQ(StateOf(pool.Get()), 0);
  ASSERT_EQ(pool->put_ThreadCount(2), S_OK);
  // Zero threads are refused and the 2 set before stays in force, as mostAtOnce shows at the end.
  EXPECT_EQ(pool->put_ThreadCount(0), E_INVALIDARG);
  ASSERT_EQ(pool->SetTaskSource(source.Get()), S_OK);
  ASSERT_EQ(pool->Start(), S_OK);

  ASSERT_TRUE(journal.WaitFor([&] { return journal.running == 2; }));
  EXPECT_EQ(StateOf(pool.Get()), 1);
  journal.Release();
  // a and b end when released; c and d then find `released` already true and run through without
  // holding.
  ASSERT_TRUE(journal.WaitFor([&] { return journal.ended.size() == 4; }));
  ASSERT_TRUE(PoolEnds(pool.Get()));
  EXPECT_EQ(journal.mostAtOnce, 2);
  EXPECT_TRUE(journal.waiting.empty());
  // By now the workers have ended by themselves, so this is a Stop on a pool that no longer runs.
  pool->Stop();
}

TEST(TaskPoolTest, WakeOnARunningPoolTakesUpNewTasksWithMoreWorkers) {
  Journal journal;
  const auto source = MakeComObject<CListSource>();
  source->Push(MakeTask(journal, "first", Behaviour::Hold));
  const auto pool = MakeComObject<CTaskPool>();
  pool->SetTaskSource(source.Get());
  ASSERT_EQ(pool->Start(), S_OK);
  ASSERT_TRUE(journal.WaitFor([&] { return journal.running == 1; }));

  // The first task still holds its worker, so the second can start only on another one. Two
  // running at once proves that Wake added a worker and did not merely leave the task for later.
  source->Push(MakeTask(journal, "second", Behaviour::Hold));
  ASSERT_EQ(pool->Wake(2), S_OK);
  ASSERT_TRUE(journal.WaitFor([&] { return journal.running == 2; }));
  // No count was set in this test; the 2 read here comes from Wake.
  std::int32_t count = 0;
  pool->get_ThreadCount(&count);
  EXPECT_EQ(count, 2);
  journal.Release();
  ASSERT_TRUE(journal.WaitFor([&] { return journal.ended.size() == 2; }));
  ASSERT_TRUE(PoolEnds(pool.Get()));
  pool->Stop();
}

TEST(TaskQueueTest, RunsInOrderMarksWaitingTasksAndSkipsATaskQueuedTwice) {
  Journal journal;
  const auto queue = MakeComObject<CTaskQueue>();
  ASSERT_EQ(queue->Start(), S_OK);
  EXPECT_EQ(StateOf(queue.Get()), 1);
  const CComPtr<ITask> a = MakeTask(journal, "a", Behaviour::Hold);
  const CComPtr<ITask> b = MakeTask(journal, "b");
  const CComPtr<ITask> c = MakeTask(journal, "c");
  // Five entries make three runs: a is taken up, the null is passed over, b and c wait, and the
  // second b is dropped because b is already queued.
  ITask* const first[] = {a.Get(), nullptr, b.Get(), c.Get(), b.Get()};
  ASSERT_EQ(queue->Add(first, 5), S_OK);
  ASSERT_TRUE(journal.WaitFor([&] { return journal.running == 1; }));
  ITask* const again[] = {a.Get(), c.Get()};
  ASSERT_EQ(queue->Add(again, 2), S_OK);  // one running, one queued
  // Both bad calls are refused, and the three runs expected below show that they queued nothing.
  EXPECT_EQ(queue->Add(nullptr, 1), E_POINTER);
  EXPECT_EQ(queue->Add(first, -1), E_INVALIDARG);

  journal.Release();
  ASSERT_TRUE(journal.WaitFor([&] { return journal.ended.size() == 3; }));
  // Stop comes before the comparison, so the lists are read after the queue has finished its work.
  queue->Stop();
  EXPECT_EQ(journal.started, (std::vector<std::string>{"a", "b", "c"}));
  // a is missing here because the idle queue took it up at once; b and c had to wait behind it,
  // and c is not marked again by the second Add.
  EXPECT_EQ(journal.waiting, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(StateOf(queue.Get()), 0);
}

// A client that starts the next run when it hears a run's end asks while
// the task still ends its run: the request runs after it, never dropped,
// whether the run ended well (QueryFinished) or failed (ITaskRunEnd).
TEST(TaskQueueTest, ATaskAskedForAfterItsEndWasToldRunsAgain) {
  // Both kinds of run use the same steps; the trace names the one that failed.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a failed run" : "a finished run");
    Journal journal;
    const auto queue = MakeComObject<CTaskQueue>();
    ASSERT_EQ(queue->Start(), S_OK);
    const auto finishing = MakeComObject<CJournalTask>(journal, "a", Behaviour::FinishThenHold);
    const auto failing = MakeComObject<CFailingRun>(journal, "a");
    // The cast gives both branches of the conditional the common type ITask*, as the two classes
    // are otherwise unrelated.
    ITask* const once[] = {fails ? static_cast<ITask*>(failing.Get()) : finishing.Get()};
    ASSERT_EQ(queue->Add(once, 1), S_OK);
    // Waits for the narrow moment this test is about: the end has been told, but Start has not
    // returned and the queue still has the task as its running one.
    ASSERT_TRUE(journal.WaitFor([&] { return journal.running == 1 && (fails ? failing->EndTold() : finishing->Finished()); }));
    // The same object as before. Here it must be queued, whereas a task that has not told its end
    // is skipped, as in the test above.
    ASSERT_EQ(queue->Add(once, 1), S_OK);
    journal.Release();
    // The second run does not hold, since `released` stays true, so both ends arrive without
    // another Release.
    ASSERT_TRUE(journal.WaitFor([&] { return journal.ended.size() == 2; })) << journal.ended.size() << " runs";
    queue->Stop();
    EXPECT_EQ(journal.started, (std::vector<std::string>{"a", "a"}));
  }
}

TEST(TaskQueueTest, SuspendHoldsTheTakingRemoveDropsQueuedTasksResumeGoesOn) {
  Journal journal;
  const auto queue = MakeComObject<CTaskQueue>();
  queue->Start();
  const CComPtr<ITask> a = MakeTask(journal, "a", Behaviour::Hold);
  const CComPtr<ITask> b = MakeTask(journal, "b");
  const CComPtr<ITask> c = MakeTask(journal, "c");
  ITask* const all[] = {a.Get(), b.Get(), c.Get()};
  queue->Add(all, 3);
  ASSERT_TRUE(journal.WaitFor([&] { return journal.running == 1; }));

  // Suspended while a runs: a may finish, but nothing further is taken from the queue until
  // Resume.
  ASSERT_EQ(queue->Suspend(), S_OK);
  ITask* const drop[] = {b.Get(), a.Get()};  // a runs: Remove leaves it
  // b is dropped from the queue and c is left in it, so after Resume the runs are a and c.
  ASSERT_EQ(queue->Remove(drop, 2), S_OK);
  journal.Release();
  ASSERT_TRUE(journal.WaitFor([&] { return journal.ended.size() == 1; }));
  EXPECT_EQ(journal.started, std::vector<std::string>{"a"});  // c held while suspended
  ASSERT_EQ(queue->Resume(), S_OK);
  ASSERT_TRUE(journal.WaitFor([&] { return journal.ended.size() == 2; }));
  queue->Stop();
  EXPECT_EQ(journal.started, (std::vector<std::string>{"a", "c"}));
}

// Stop returns once the running task honours its stop; nothing is killed
// and a queued task is stopped without running.
TEST(TaskRunnerTest, StopDuringAHangingTaskReturnsOnceTheTaskEnds) {
  for (const bool pooled : {true, false}) {
    SCOPED_TRACE(pooled ? "pool" : "queue");
    Journal journal;
    const CComPtr<ITask> hang = MakeTask(journal, "hang", Behaviour::HoldUntilStopped);
    const CComPtr<ITask> next = MakeTask(journal, "next");
    CComPtr<ITaskRunner> runner;
    // The pool fetches tasks from a source while the queue is handed them by Add; from here on
    // both are driven through ITaskRunner alone. `runner` keeps the chosen one beyond its branch.
    if (pooled) {
      const auto source = MakeComObject<CListSource>();
      source->Push(hang);
      source->Push(next);
      const auto pool = MakeComObject<CTaskPool>();
      pool->SetTaskSource(source.Get());
      runner = pool.Get();
      runner->Start();
    } else {
      const auto queue = MakeComObject<CTaskQueue>();
      runner = queue.Get();
      runner->Start();
      ITask* const both[] = {hang.Get(), next.Get()};
      queue->Add(both, 2);
    }
    // Without this wait Stop could arrive before the task had started, and the lists below would
    // be empty.
    ASSERT_TRUE(journal.WaitFor([&] { return journal.running == 1; }));
    ASSERT_EQ(runner->Stop(), S_OK);
    // Read directly after Stop, so the end must have been recorded before Stop returned.
    EXPECT_EQ(journal.ended, std::vector<std::string>{"hang"});
    EXPECT_EQ(journal.started, std::vector<std::string>{"hang"});
    // The queue already has `next` and tells it to stop too. The pool had not yet fetched it from
    // the source, so it does not hear of the stop.
    EXPECT_EQ(journal.stopped, pooled ? std::vector<std::string>{"hang"} : (std::vector<std::string>{"hang", "next"}));
    EXPECT_EQ(StateOf(runner.Get()), 0);
  }
}

// A task that ignores its stop: Stop returns after the stop wait (none
// here) without it, the runner counts it no more, and the task's run ends
// on its own later on the worker that was let go.
TEST(TaskRunnerTest, StopAbandonsATaskThatIgnoresItsStop) {
  for (const bool pooled : {true, false}) {
    SCOPED_TRACE(pooled ? "pool" : "queue");
    Journal journal;
    const CComPtr<ITask> deaf = MakeTask(journal, "deaf", Behaviour::Hold);
    const CComPtr<ITask> next = MakeTask(journal, "next");
    CComPtr<ITaskRunner> runner;
    if (pooled) {
      const auto source = MakeComObject<CListSource>();
      source->Push(deaf);
      source->Push(next);
      const auto pool = MakeComObject<CTaskPool>();
      pool->SetTaskSource(source.Get());
      // With no time to wait, Stop gives up on the deaf task at once. The same is set for the
      // queue below.
      pool->SetStopWait(0ms);
      runner = pool.Get();
      runner->Start();
    } else {
      const auto queue = MakeComObject<CTaskQueue>();
      queue->SetStopWait(0ms);
      runner = queue.Get();
      runner->Start();
      ITask* const both[] = {deaf.Get(), next.Get()};
      queue->Add(both, 2);
    }
    ASSERT_TRUE(journal.WaitFor([&] { return journal.running == 1; }));
    ASSERT_EQ(runner->Stop(), S_OK);
    // The state is 0 although the task is still inside Start: a runner does not count what it has
    // let go.
    EXPECT_EQ(StateOf(runner.Get()), 0);
    {
      // The abandoned worker is still alive and may touch the Journal, hence the lock. The inner
      // scope ends it before Release, which locks the same mutex and would otherwise block on this
      // thread.
      std::lock_guard guard(journal.lock);
      EXPECT_TRUE(journal.ended.empty());
    }
    journal.Release();
    // Also keeps the Journal alive until the abandoned task has written its end; the task refers
    // to it, and it goes away with this round of the loop.
    EXPECT_TRUE(journal.WaitFor([&] { return journal.ended.size() == 1; }));
    EXPECT_EQ(journal.started, std::vector<std::string>{"deaf"});
  }
}

TEST(TaskRunnerTest, AnExceptionFromATaskLeavesTheWorkerRunningTheNextTask) {
  for (const bool pooled : {true, false}) {
    SCOPED_TRACE(pooled ? "pool" : "queue");
    Journal journal;
    const CComPtr<ITask> throws = MakeTask(journal, "throws", Behaviour::Throw);
    const CComPtr<ITask> next = MakeTask(journal, "next");
    CComPtr<ITaskRunner> runner;
    if (pooled) {
      const auto source = MakeComObject<CListSource>();
      source->Push(throws);
      source->Push(next);
      const auto pool = MakeComObject<CTaskPool>();
      pool->SetTaskSource(source.Get());
      runner = pool.Get();
    } else {
      const auto queue = MakeComObject<CTaskQueue>();
      ITask* const both[] = {throws.Get(), next.Get()};
      // Unlike in the tests above, the tasks are added before Start, so the queue must keep them
      // until it runs.
      queue->Add(both, 2);
      runner = queue.Get();
    }
    runner->Start();
    // The throwing task records its end before it throws, so two ends mean that the exception did
    // not keep `next` from running.
    ASSERT_TRUE(journal.WaitFor([&] { return journal.ended.size() == 2; }));
    runner->Stop();
    EXPECT_EQ(journal.ended, (std::vector<std::string>{"throws", "next"}));
  }
}

}  // namespace
