/*
 * Runs one record's download on a pool worker and reports its end to the shared state. OnBeforeRun
 * has to come before Run, since it takes the reference that keeps the item alive. Run builds the
 * download, waits for its thread, settles the status and reports last, while Cancel may come from
 * another thread and meets Run at downloadLock_.
 */
#include "SRC/FulltextBackworkItem.h"

#include "SRC/FreeFileDownload.h"
#include "SRC/FulltextDownloadState.h"
#include "SRC/TraceLog.h"

#include <string>
#include <vector>

namespace {

// Without the online services no download is installed.
constexpr char kNoDownloadText[] = "全文下载任务尚未接入本程序";

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

FulltextBackworkItem::FulltextBackworkItem(std::uint32_t recordId, std::shared_ptr<FulltextDownloadState> manager)
    : recordId_(recordId), manager_(std::move(manager)) {}

FulltextBackworkItem::~FulltextBackworkItem() = default;

void FulltextBackworkItem::OnBeforeRun() {
  running_ = shared_from_this();
}

void FulltextBackworkItem::Run() {
  std::shared_ptr<FulltextBackworkItem> self = std::move(running_);
  try {
    // An item cancelled before it began does not start its download. Without
    // the search plug-in (null) the download fetches the links itself.
    const DownloadPdfFunc downloadPdf = FindLoadedDownloadPdf();
    // A cancelled item gets a null factory too, so the branch for a missing download checks
    // cancel_ again before it sets its text.
    const FreeFileDownloadFactory factory = cancel_.load() ? nullptr : GetFreeFileDownloadFactory();
    IFreeFileDownload* download = nullptr;
    if (factory) {
      std::lock_guard guard(downloadLock_);
      // Cancel sets the flag before it takes this lock: either the flag is seen here and nothing
      // is created, or Cancel finds download_ and stops it.
      if (!cancel_.load()) {
        download_ = factory(downloadPdf, std::to_string(recordId_));
        download = download_.get();
      }
    }
    if (download) {
      download->StartThread();
      download->WaitForThread();
      if (download->GetDownloadedCount() > 0)
        status_ = kDownloaded;
      else
        failure_ = Joined(download->GetFailures());
    } else if (!factory && !cancel_.load()) {
      failure_ = kNoDownloadText;
    }
  } catch (const std::exception& error) {
    failure_ = error.what();
    TRACE_LOG(TraceLevel::Exception, "Exception:%s[Exception:5]", error.what());
  } catch (...) {
    TRACE_LOG(TraceLevel::Exception, "Exception:unknown[Exception:0]");
  }
  // Only a status still pending turns into kFailed, so kDownloaded stays. This has to precede
  // OnItemDone, which reads the status to count successes.
  int pending = kPending;
  status_.compare_exchange_strong(pending, kFailed);
  manager_->OnItemDone(*this);
}

bool FulltextBackworkItem::IsSame(IRunObject* other) {
  auto* item = dynamic_cast<FulltextBackworkItem*>(other);
  return item && item->recordId_ == recordId_;
}

void FulltextBackworkItem::Cancel() {
  cancel_ = true;
  std::lock_guard guard(downloadLock_);
  if (download_)
    download_->Stop();
}
