#include "Folivex/core/UndoRecord.h"

#include <utility>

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
