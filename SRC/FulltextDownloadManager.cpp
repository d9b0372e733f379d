#include "SRC/FulltextDownloadManager.h"

#include "SRC/BackgroundTasks.h"
#include "SRC/FulltextBackworkItem.h"
#include "SRC/FulltextDownloadState.h"

#include <algorithm>

void FulltextDownloadState::OnItemDone(FulltextBackworkItem& item) {
  HWND finishedWindow;
  HWND told;
  UINT message;
  {
    std::lock_guard guard(lock);
    // An item of a batch that Clear forgot reports to nobody.
    const bool listed = std::any_of(items.begin(), items.end(),
                                    [&](const auto& entry) { return entry.item.get() == &item; });
    if (!listed)
      return;
    ++doneCount;
    if (item.GetStatus() == FulltextBackworkItem::kDownloaded)
      successes.insert(item.GetRecordId());
    told = countWindow;
    message = countMessage;
    if (doneCount != 0 && doneCount == static_cast<int>(items.size()))
      finishedWindow = mainWindow;
  }
  // The count's own message first: the batch's end takes its row away, and
  // the last record would otherwise never show as finished.
  PostMessage(told, message, kTaskFulltextDownload, 0);
  PostMessage(finishedWindow, WM_TASK_FINISHED, kTaskFulltextDownload, 0);
}

CFulltextDownloadManager::CFulltextDownloadManager()
    : state_(std::make_shared<FulltextDownloadState>()), pool_(2, false) {}

CFulltextDownloadManager::~CFulltextDownloadManager() {
  Stop();
  Clear();
}

void CFulltextDownloadManager::SetMainWindow(HWND window) {
  std::lock_guard guard(state_->lock);
  state_->mainWindow = window;
}

void CFulltextDownloadManager::SetCountWindow(HWND window, UINT message) {
  std::lock_guard guard(state_->lock);
  state_->countWindow = window;
  state_->countMessage = message;
}

void CFulltextDownloadManager::AddItems(const std::vector<std::uint32_t>& recordIds) {
  // One record at a time: downloads side by side would compete for the
  // same site.
  pool_.SetWorkerCount(1);
  pool_.Start();
  // The whole batch is listed before its first record is queued: a record
  // that fails at once would otherwise find itself the last of a batch of
  // one, and the batch would end once per record.
  std::vector<std::shared_ptr<FulltextBackworkItem>> queued;
  {
    std::lock_guard guard(state_->lock);
    // The records a stop dropped that this batch does not ask for again
    // are forgotten: nothing would ever run them, and the batch would never
    // end.
    std::erase_if(state_->items, [&](const FulltextDownloadState::Entry& entry) {
      return !entry.queued && entry.item->GetStatus() == FulltextBackworkItem::kPending &&
             std::find(recordIds.begin(), recordIds.end(), entry.id) == recordIds.end();
    });
    for (const std::uint32_t id : recordIds) {
      if (state_->successes.count(id))
        continue;
      auto entry = std::find_if(state_->items.begin(), state_->items.end(),
                                [&](const auto& e) { return e.id == id; });
      const bool listed = entry != state_->items.end();
      const bool pending = listed && entry->item->GetStatus() == FulltextBackworkItem::kPending;
      // A record still waiting or running is not queued twice: the second
      // item would never be counted as done, and the first one's end would
      // finish the batch early.
      if (pending && entry->queued)
        continue;
      auto item = std::make_shared<FulltextBackworkItem>(id, state_);
      if (listed) {
        // A failed record tried again is counted afresh; one a stop dropped
        // was never counted.
        if (!pending)
          --state_->doneCount;
        *entry = {id, item, true};
      } else {
        state_->items.push_back({id, item, true});
      }
      queued.push_back(item);
    }
  }
  for (const auto& item : queued)
    pool_.AddTask(item.get(), 1);
}

void CFulltextDownloadManager::OnItemDone(FulltextBackworkItem* item) {
  if (item)
    state_->OnItemDone(*item);
}

bool CFulltextDownloadManager::IsRunning() const {
  std::lock_guard guard(state_->lock);
  return std::any_of(state_->items.begin(), state_->items.end(), [](const auto& entry) {
    return entry.item->GetStatus() == FulltextBackworkItem::kPending;
  });
}

void CFulltextDownloadManager::Stop() {
  pool_.Stop();
  std::lock_guard guard(state_->lock);
  for (auto& entry : state_->items)
    entry.queued = false;
}

void CFulltextDownloadManager::Clear() {
  pool_.Stop();
  std::lock_guard guard(state_->lock);
  state_->items.clear();
  state_->successes.clear();
  state_->doneCount = 0;
}

int CFulltextDownloadManager::GetDoneCount() const {
  std::lock_guard guard(state_->lock);
  return state_->doneCount;
}

int CFulltextDownloadManager::GetItemCount() const {
  std::lock_guard guard(state_->lock);
  return static_cast<int>(state_->items.size());
}

std::vector<std::string> CFulltextDownloadManager::GetFailures() const {
  std::lock_guard guard(state_->lock);
  std::vector<std::string> failures;
  for (const auto& entry : state_->items)
    if (entry.item->GetStatus() == FulltextBackworkItem::kFailed && !entry.item->GetFailure().empty())
      failures.push_back(entry.item->GetFailure());
  return failures;
}

std::set<std::uint32_t> CFulltextDownloadManager::GetSuccessIds() const {
  std::lock_guard guard(state_->lock);
  return state_->successes;
}
