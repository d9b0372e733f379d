#pragma once
// CBackupThread: the one backup thread the main frame holds at a time. The
// dialog that starts a backup makes it without starting it; the frame
// starts it (Resume) once the start box has closed, and waits for its end
// when the task finishes or is stopped.
//
// A thread is never killed: one that does not end within the frame's wait
// is let go (detached) and ends on its own; what it works on is shared with
// it (BackupRequests.h), so letting it go frees nothing it still uses.

#include <functional>
#include <future>
#include <thread>

class CBackupThread {
 public:
  explicit CBackupThread(std::function<void()> body);
  // Joins a thread that has ended, lets go of one that has not.
  ~CBackupThread();
  CBackupThread(const CBackupThread&) = delete;
  CBackupThread& operator=(const CBackupThread&) = delete;

  // Starts the body once; later calls do nothing.
  void Resume();
  bool IsStarted() const { return thread_.joinable(); }
  // Ready when the body has ended; never ready before Resume.
  std::shared_future<void> Done() const { return done_; }

 private:
  std::function<void()> body_;
  std::promise<void> ended_;
  std::shared_future<void> done_;
  std::thread thread_;
};
