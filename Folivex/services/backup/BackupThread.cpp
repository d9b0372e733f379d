#include "Folivex/services/backup/BackupThread.h"

#include <chrono>
#include <utility>

CBackupThread::CBackupThread(std::function<void()> body)
    : body_(std::move(body)), done_(ended_.get_future().share()) {}

CBackupThread::~CBackupThread() {
  if (!thread_.joinable()) return;
  if (done_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    thread_.join();
  else
    thread_.detach();
}

void CBackupThread::Resume() {
  if (thread_.joinable() || !body_) return;
  thread_ = std::thread([body = std::move(body_), ended = std::move(ended_)]() mutable {
    // A failing backup reports through its request; the end is told
    // whatever happened, or the frame would wait its full time.
    try {
      body();
    } catch (...) {
    }
    ended.set_value();
  });
}
