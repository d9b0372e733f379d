#pragma once
// The requests of the two backup tasks (background task kinds 4 and 8): the
// upload dialog and the backup-list dialog fill one, make the thread that
// works on it and hand both to the main frame, which owns them from then on.
//
// A request is shared by the frame and its thread: the frame may give up
// waiting for a thread that does not end (after 50000, 5000 or 500 ms), and
// the request must then stay valid for the thread that still reads it. The
// fields the thread writes while the frame may read them are atomic or
// under the request's lock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

// The auto-reset event a backup thread waits on between its steps: the
// frame sets it to ask the thread to stop.
class BackupStopEvent {
 public:
  void Set();
  void Reset();
  // True when the event was set within the time-out (and is reset again).
  bool Wait(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

// What both requests share: the failure text the thread leaves, the stop
// flag the frame sets and the stop event.
class BackupRequestBase {
 public:
  void SetError(const std::string& text);
  std::string GetError() const;

  std::atomic<int> stop{0};
  BackupStopEvent stopEvent;

 private:
  mutable std::mutex mutex_;
  std::string error_;
};

struct BackupUploadRequest : BackupRequestBase {
  // Filled and read by the upload dialog and its thread.
  std::string first;
  std::string second;
  std::string third;
  int option = 0;
  int secondOption = 0;
  int thirdOption = 0;
  // The number of records uploaded, set by the thread.
  std::atomic<int> sentCount{0};
};

struct BackupDownloadRequest : BackupRequestBase {
  // The backup to download, as the backup-list dialog names it.
  std::string backup;
  // The folder the records are imported into.
  int targetFolder = 0;
  // The number of records imported, set by the thread.
  std::atomic<int> importedCount{0};
};
