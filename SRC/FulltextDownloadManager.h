#pragma once
// CFulltextDownloadManager: the main frame's full-text download task
// (background task kind 1). It downloads the full texts of records one at
// a time on its own pool, counts the successes and posts WM_TASK_FINISHED
// (kind 1) to the main frame when the last listed record is done; the frame
// then reads the counts and clears the manager. Whoever shows the counts is
// told of each record's end as it moves them, before the batch's end.
//
// The lists live in a state shared with the items under one lock, which is
// never held while the pool is stopped (a finishing item takes it).

#include "Platform/WindowMessages.h"
#include "SRC/ThreadPoolEx.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FulltextBackworkItem;
struct FulltextDownloadState;

class CFulltextDownloadManager {
 public:
  CFulltextDownloadManager();
  ~CFulltextDownloadManager();
  CFulltextDownloadManager(const CFulltextDownloadManager&) = delete;
  CFulltextDownloadManager& operator=(const CFulltextDownloadManager&) = delete;

  // The window WM_TASK_FINISHED goes to.
  void SetMainWindow(HWND window);
  // The window `message` (wParam kTaskFulltextDownload) is posted to each
  // time a record's end has moved the finished count, the last record's
  // before WM_TASK_FINISHED.
  void SetCountWindow(HWND window, UINT message);
  // Queues the records in order. One already downloaded since the last
  // Clear, or still waiting or running, is not queued again. Records a
  // Stop left pending that are not among them are forgotten.
  void AddItems(const std::vector<std::uint32_t>& recordIds);
  // Called by an item at the end of its run, on the pool's worker.
  void OnItemDone(FulltextBackworkItem* item);
  // True while a listed record has not finished.
  bool IsRunning() const;
  // Stops the pool: the running download is cancelled, queued records stay
  // listed as pending.
  void Stop();
  // Stops the pool and forgets every record and count.
  void Clear();

  // Finished items and listed records since the last Clear ("全文下载中(%d/%d)").
  int GetDoneCount() const;
  int GetItemCount() const;
  // The records whose full text arrived, in ascending order.
  std::set<std::uint32_t> GetSuccessIds() const;
  // Why the finished records without a full text got none, in queue order:
  // the download's lines, each naming its record.
  std::vector<std::string> GetFailures() const;

 private:
  std::shared_ptr<FulltextDownloadState> state_;
  CThreadPoolEx pool_;
};
