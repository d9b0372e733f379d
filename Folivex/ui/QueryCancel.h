#pragma once
// A cancel that reaches a statement running on a worker's connection.
//
// The worker attaches the connection it reads on for the time it reads;
// Cancel, from any thread (a wait box's 取消), marks the work cancelled and
// interrupts that connection, so the statement ends with E_ABORT. SQLite
// forgets an interrupt that comes before a statement has started, so while
// a connection stays attached after the cancel it is interrupted again every
// few milliseconds: a cancel never falls between two statements.
//
//   CQueryCancel cancel;
//   wait.SetCancel([&cancel] { cancel.Cancel(); });
//   ids = wait.Run([&] {
//     CQueryCancel::Attached reading(cancel, worker.Get());
//     return RunQuery(worker.Get());
//   });
//   // a failure when cancel.Cancelled() is the cancel, not an error

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "FolIO/ISqlDatabase.h"

// The work noticed the cancel before or between its statements.
class QueryCancelled : public std::runtime_error {
 public:
  QueryCancelled() : std::runtime_error("cancelled") {}
};

class CQueryCancel {
 public:
  CQueryCancel() = default;
  ~CQueryCancel();
  CQueryCancel(const CQueryCancel&) = delete;
  CQueryCancel& operator=(const CQueryCancel&) = delete;

  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }
  // Throws QueryCancelled once Cancel was called.
  void ThrowIfCancelled() const;

  // The connection a worker reads on, for the life of this object; throws
  // QueryCancelled when the cancel came first.
  class Attached {
   public:
    Attached(CQueryCancel& cancel, ISqlDatabase* connection);
    ~Attached();
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

   private:
    CQueryCancel& cancel_;
  };

 private:
  void Repeat();

  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  ISqlDatabase* connection_ = nullptr;
  bool ending_ = false;
  std::thread repeater_;
};
