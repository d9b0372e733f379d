#include "Folivex/ui/QueryCancel.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kRepeat{20};

}  // namespace

CQueryCancel::~CQueryCancel() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (repeater_.joinable()) repeater_.join();
}

void CQueryCancel::Cancel() {
  std::lock_guard lock(mutex_);
  if (cancelled_.exchange(true)) return;
  if (connection_) connection_->Interrupt();
  repeater_ = std::thread([this] { Repeat(); });
}

void CQueryCancel::ThrowIfCancelled() const {
  if (Cancelled()) throw QueryCancelled();
}

void CQueryCancel::Repeat() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (changed_.wait_for(lock, kRepeat, [this] { return ending_ || !connection_; })) {
      if (ending_) return;
      // Nothing attached: wait for an attach or the end.
      changed_.wait(lock, [this] { return ending_ || connection_; });
      continue;
    }
    connection_->Interrupt();
  }
}

CQueryCancel::Attached::Attached(CQueryCancel& cancel, ISqlDatabase* connection) : cancel_(cancel) {
  {
    std::lock_guard lock(cancel_.mutex_);
    cancel_.ThrowIfCancelled();
    cancel_.connection_ = connection;
  }
  cancel_.changed_.notify_all();
}

CQueryCancel::Attached::~Attached() {
  {
    std::lock_guard lock(cancel_.mutex_);
    cancel_.connection_ = nullptr;
  }
  cancel_.changed_.notify_all();
}
