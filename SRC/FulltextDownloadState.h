#pragma once
// What the full-text manager shares with its items: the record lists and
// counts under one lock, and the window to tell. Items hold it, so an item
// that outlived a stopped pool (or the manager) still reports safely.

#include "Platform/WindowMessages.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>

class FulltextBackworkItem;

struct FulltextDownloadState {
  mutable std::mutex lock;
  HWND mainWindow;
  // Told of every end that moves doneCount (CFulltextDownloadManager::SetCountWindow).
  HWND countWindow;
  UINT countMessage = 0;
  struct Entry {
    std::uint32_t id;
    std::shared_ptr<FulltextBackworkItem> item;
    bool queued;  // in the pool's queue or running; false once a stop dropped it
  };
  // One entry per record queued since the last Clear, in queue order.
  std::list<Entry> items;
  std::set<std::uint32_t> successes;
  int doneCount = 0;

  void OnItemDone(FulltextBackworkItem& item);
};
