#pragma once
// UndoRecord: the main frame's record of the last undoable library
// operation, replayed by the frame's undo command (3044, "撤消").
//
// The literature list and the folder tree write it after an operation that
// can be taken back; the frame owns it. The library sits below the shell,
// so the writers reach the frame's record through the process-wide target
// the frame installs here (SetUndoRecordTarget) instead of through the frame
// itself. Without a frame (tests of the list or the tree) the writes go
// nowhere, or into a record the test installs.
//
// The folder kinds (3-5) are replayed by the folder tree, which installs its
// handler here while it exists (SetFolderUndoHandler); the frame never sees
// the tree's class.
//
// Everything here belongs to the user-interface thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComPtr.h"

struct UndoRecord {
  // What the last operation did, and so what the undo does.
  enum Kind : int {
    // Records copied into folder A; ids are the new copies. Undo removes
    // them from folder A.
    kRecordsCopied = 0,
    // Records moved from folder B into folder A. Undo moves them back.
    kRecordsMoved = 1,
    // Records put into the recycle bin from folder A. Undo moves them from
    // the recycle bin back into folder A.
    kRecordsRecycled = 2,
    // The held folder was added. Undo deletes it for good.
    kFolderAdded = 3,
    // The held folder was moved away from folder A (its former parent).
    // Undo moves it back under folder A.
    kFolderMoved = 4,
    // The held folder was put into the recycle bin. Undo restores it.
    kFolderDeleted = 5,
  };

  std::vector<std::int32_t> ids;
  int kind = kRecordsCopied;
  int folderA = 0;
  int folderB = 0;
  CComPtr<ILIFolder> folder;

  // Whether there is anything to undo: record ids or a held folder.
  bool CanUndo() const { return !ids.empty() || folder; }
  bool IsRecordKind() const { return kind >= kRecordsCopied && kind <= kRecordsRecycled; }
  bool IsFolderKind() const { return kind >= kFolderAdded && kind <= kFolderDeleted; }
  // Empties the ids and releases the held folder.
  void Clear();
};

// --- the writers' side (literature list, folder tree) ----------------------

// Replaces the frame's record with the given one.
void SetUndoRecord(UndoRecord record);
// Drops everything the record holds (emptying the recycle bin, a deletion
// for good).
void ClearUndoRecord();
// Drops only the record ids, keeping a held folder (a paste starts so, and
// fills the ids anew once it has done its work).
void ClearUndoRecordIds();

// --- the owner's side (the main frame) -------------------------------------

// The record the writers above write into; null takes it away. The frame
// installs its own member while it exists.
void SetUndoRecordTarget(UndoRecord* target);

// The folder tree's replay of the folder kinds: true when it undid the
// operation. The tree installs its handler while it exists; an empty one
// takes it away.
using FolderUndoHandler = std::function<bool(const UndoRecord& record)>;
void SetFolderUndoHandler(FolderUndoHandler handler);
// Hands a folder kind to the tree's handler; false without one.
bool ReplayFolderUndo(const UndoRecord& record);

// Replays a record kind (0-2) on the database: the copies leave folder A,
// the moved records go back from folder A to folder B, the recycled ones
// from the recycle bin into folder A. The engine's result; S_FALSE for a
// record without ids or a folder kind.
HRESULT ReplayRecordUndo(IUserTable& database, const UndoRecord& record);
