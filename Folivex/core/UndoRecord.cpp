#include "Folivex/core/UndoRecord.h"

#include <utility>

#include "FolIO/IdList.h"

namespace {

UndoRecord* g_target = nullptr;

FolderUndoHandler& Handler() {
  static FolderUndoHandler handler;
  return handler;
}

}  // namespace

void UndoRecord::Clear() {
  ids.clear();
  folder = nullptr;
}

void SetUndoRecord(UndoRecord record) {
  if (g_target) *g_target = std::move(record);
}

void ClearUndoRecord() {
  if (g_target) g_target->Clear();
}

void ClearUndoRecordIds() {
  if (g_target) g_target->ids.clear();
}

void SetUndoRecordTarget(UndoRecord* target) { g_target = target; }

void SetFolderUndoHandler(FolderUndoHandler handler) { Handler() = std::move(handler); }

bool ReplayFolderUndo(const UndoRecord& record) {
  // Copied first: the handler may install another one while it runs.
  const FolderUndoHandler handler = Handler();
  return handler && handler(record);
}

HRESULT ReplayRecordUndo(IUserTable& database, const UndoRecord& record) {
  if (record.ids.empty() || !record.IsRecordKind()) return S_FALSE;
  const std::string ids = FolIO::JoinIds(record.ids);
  switch (record.kind) {
    case UndoRecord::kRecordsCopied:
      return database.DeleteRecords(ids, record.folderA, kDeleteFromFolderOnly);
    case UndoRecord::kRecordsMoved:
      return database.MoveRecords(ids, record.folderA, record.folderB);
    default:
      return database.MoveRecords(ids, kRecycleBinFolder, record.folderA);
  }
}
