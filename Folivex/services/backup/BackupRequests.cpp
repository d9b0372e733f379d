#include "Folivex/services/backup/BackupRequests.h"

void BackupStopEvent::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  transferFlag_->store(true);
  changed_.notify_one();
}

void BackupStopEvent::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
  transferFlag_->store(false);
}

bool BackupStopEvent::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, timeout, [this] { return set_; })) return false;
  set_ = false;
  return true;
}

void BackupRequestBase::SetError(const std::string& text) {
  std::lock_guard lock(mutex_);
  error_ = text;
}

std::string BackupRequestBase::GetError() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void BackupRequestBase::SetNotes(const std::string& text) {
  std::lock_guard lock(mutex_);
  notes_ = text;
}

std::string BackupRequestBase::GetNotes() const {
  std::lock_guard lock(mutex_);
  return notes_;
}
