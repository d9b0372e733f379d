#include "Folivex/tools/batch/BatchRecords.h"

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Platform/ComError.h"

namespace {

BatchRecordIds FolderRecords(ILIFolder& folder, const BatchGatherProgress& progress) {
  CComPtr<ILIRecordCollection> records;
  // -1: the folders below it as well.
  ThrowIfFailed(folder.GetRecords("", -1, &records), ILIFolder::kIID);
  std::int32_t count = 0;
  ThrowIfFailed(records->GetCount(&count), ILIRecordCollection::kIID);
  BatchRecordIds result;
  result.ids.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    progress(i, count);
    std::int32_t id = 0;
    ThrowIfFailed(records->GetItemId(i, &id), ILIRecordCollection::kIID);
    result.ids.push_back(id);
  }
  return result;
}

// The records of list rows, each with the folder the list shows (none for
// a virtual node).
BatchRecordIds RowRecords(IUserTable& database, const IBatchRecordList& list, const std::vector<int>& rows,
                          bool withFolder, const BatchGatherProgress& progress) {
  BatchRecordIds result;
  if (withFolder) {
    const std::int32_t code = list.GetSourceNodeCode();
    if (code != 0 && (code < kFirstSpecialNode || code > kLastSpecialNode))
      ThrowIfFailed(database.GetFolder(code, &result.folder), IUserTable::kIID);
  }
  const int count = static_cast<int>(rows.size());
  result.ids.reserve(rows.size());
  for (int i = 0; i < count; ++i) {
    progress(i, count);
    if (const std::int32_t liid = list.GetRecordId(rows[static_cast<std::size_t>(i)]); liid != 0)
      result.ids.push_back(liid);
  }
  return result;
}

std::vector<int> AllRows(const IBatchRecordList& list) {
  std::vector<int> rows(static_cast<std::size_t>(std::max(0, list.GetRowCount())));
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  return rows;
}

}  // namespace

BatchRecordIds CollectBatchRecords(IUserTable& database, BatchScope scope, const IBatchRecordList* list,
                                   const BatchGatherProgress& progress) {
  switch (scope) {
    case kScopeSelectedFolder: {
      const auto* node = reinterpret_cast<const FolderNodeData*>(::SendMessage(
          GetRegisteredWindow(WindowNumbers::LIFolderView), LibraryMessages::WM_GET_SELECTED_NODE, 0, 0));
      if (!node) return {};
      if (node->IsFolder()) {
        std::int32_t id = 0;
        ThrowIfFailed(node->folder->GetId(&id), ILIFolder::kIID);
        CComPtr<ILIFolder> folder;
        ThrowIfFailed(database.GetFolder(id, &folder), IUserTable::kIID);
        return folder ? FolderRecords(*folder, progress) : BatchRecordIds{};
      }
      if (node->kind == kSpecialNode && list) return RowRecords(database, *list, AllRows(*list), false, progress);
      return {};
    }
    case kScopeListAll:
      return list ? RowRecords(database, *list, AllRows(*list), true, progress) : BatchRecordIds{};
    case kScopeListSelected:
      return list ? RowRecords(database, *list, list->GetSelectedRows(), true, progress) : BatchRecordIds{};
    case kScopeDatabase: {
      CComPtr<ILIFolder> root;
      ThrowIfFailed(database.GetBuiltInFolder(kRootFolder, &root), IUserTable::kIID);
      return root ? FolderRecords(*root, progress) : BatchRecordIds{};
    }
  }
  return {};
}
