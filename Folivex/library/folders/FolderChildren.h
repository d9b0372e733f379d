#pragma once
// The engine hands child folders and virtual nodes out as collections of
// IUnknown; the tree and its answers to other windows walk them as typed
// lists. A failing engine call throws its COM error.

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComError.h"

#include <vector>

namespace FolderChildren {

// The elements of the collection that have interface T, in order.
template <class T>
std::vector<CComPtr<T>> Elements(IUnknownCollection* collection) {
  std::vector<CComPtr<T>> items;
  if (!collection) return items;
  std::int32_t count = 0;
  ThrowIfFailed(collection->get_Count(&count), IUnknownCollection::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    ThrowIfFailed(collection->get_Item(i, &item), IUnknownCollection::kIID);
    if (auto element = item.QueryInterface<T>()) items.push_back(std::move(element));
  }
  return items;
}

inline std::vector<CComPtr<ILIFolder>> ChildFolders(ILIFolder* folder) {
  CComPtr<IUnknownCollection> children;
  ThrowIfFailed(folder->GetChildFolders(&children), ILIFolder::kIID);
  return Elements<ILIFolder>(children.Get());
}

inline std::vector<CComPtr<ILISpecialFolder>> ChildNodes(ILISpecialFolder* node) {
  CComPtr<IUnknownCollection> children;
  ThrowIfFailed(node->GetChildren(&children), ILISpecialFolder::kIID);
  return Elements<ILISpecialFolder>(children.Get());
}

inline std::vector<CComPtr<ILISpecialFolder>> TopSpecialNodes(IUserTable* database) {
  CComPtr<IUnknownCollection> tops;
  ThrowIfFailed(database->GetSpecialFolders(&tops), IUserTable::kIID);
  return Elements<ILISpecialFolder>(tops.Get());
}

}  // namespace FolderChildren
