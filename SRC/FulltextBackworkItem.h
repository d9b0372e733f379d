#pragma once
// FulltextBackworkItem: the download of one record's full text, run on the
// full-text manager's pool. It fetches through the search plug-in's
// "DownloadPDF" export when "Plugins/Ncbiscan.ipm" is already loaded in the
// process, else through the download's own direct fetch; without an
// installed download the item fails at once.
//
// The manager owns its items. An item keeps itself alive while it runs, so
// a run the pool gave up waiting for ends on an item that still exists.

#include "SRC/RunObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class IFreeFileDownload;
struct FulltextDownloadState;

class FulltextBackworkItem final : public IRunObject, public std::enable_shared_from_this<FulltextBackworkItem> {
 public:
  enum Status { kPending = 0, kFailed = 1, kDownloaded = 2 };

  FulltextBackworkItem(std::uint32_t recordId, std::shared_ptr<FulltextDownloadState> manager);
  ~FulltextBackworkItem();

  void OnBeforeRun() override;
  void Run() override;
  bool IsAutoDelete() override { return false; }
  // The manager's shared ownership decides when the item goes.
  void Destroy() override {}
  bool IsSame(IRunObject* other) override;
  void Cancel() override;

  std::uint32_t GetRecordId() const { return recordId_; }
  int GetStatus() const { return status_.load(); }
  // Why the record got no full text, in Chinese; set before the status
  // becomes kFailed.
  const std::string& GetFailure() const { return failure_; }

 private:
  const std::uint32_t recordId_;
  std::shared_ptr<FulltextDownloadState> manager_;
  std::atomic<bool> cancel_{false};
  std::string failure_;
  std::atomic<int> status_{kPending};
  std::mutex downloadLock_;  // Cancel (stopping thread) meets Run (worker) here
  std::unique_ptr<IFreeFileDownload> download_;
  std::shared_ptr<FulltextBackworkItem> running_;  // set from OnBeforeRun to the end of Run
};
