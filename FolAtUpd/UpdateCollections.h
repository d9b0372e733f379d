#pragma once
// The snapshots of the manager's database list and of an entry's task list
// that clients read by count and index. Each holds its own references, so
// entries and tasks removed meanwhile stay readable through it.

#include <cstdint>
#include <utility>
#include <vector>

#include "FolAtUpd/IUpdateManager.h"
#include "Platform/ComObject.h"

template <class Collection, class Item>
class CUpdateSnapshot final : public CComObjectRoot<Collection> {
 public:
  explicit CUpdateSnapshot(std::vector<CComPtr<Item>> items) : items_(std::move(items)) {}

  HRESULT get_Count(std::int32_t* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<std::int32_t>(items_.size());
    return S_OK;
  }
  HRESULT get_Item(std::int32_t index, Item** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return E_INVALIDARG;
    return items_[static_cast<std::size_t>(index)].CopyTo(item);
  }

 private:
  std::vector<CComPtr<Item>> items_;
};

using CUpdateDBCollection = CUpdateSnapshot<IUpdateDBCollection, IUpdateDB>;
using CUpdateTaskCollection = CUpdateSnapshot<IUpdateTaskCollection, IUpdateTask>;
