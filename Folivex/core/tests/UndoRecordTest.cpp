/*
 * Exercises the undo record from being written to being replayed. Writers reach it through a
 * shared target pointer, which must be set first for a write to have an effect. Replay then splits
 * by kind: record kinds are undone directly on a database, while folder kinds go to an installed
 * handler. Both the target and the handler outlast a single call, so the tests reset them.
 */
#include "Folivex/core/UndoRecord.h"

#include <gtest/gtest.h>

#include "FolIO/IdList.h"
#include "FolIO/tests/UserTableFixture.h"

namespace {

// Installs a record as the frame would, and takes it away again.
struct InstalledRecord {
  UndoRecord record;
  InstalledRecord() { SetUndoRecordTarget(&record); }
  // Without this reset the shared pointer would still refer to a destroyed local record, and a
  // later write would go through it.
  ~InstalledRecord() { SetUndoRecordTarget(nullptr); }
};

// For a move, folderA is where the records are now and folderB where they came from, so here an
// undo would go from 9's former contents in 7 back to 9.
UndoRecord Moved() {
  UndoRecord record;
  record.ids = {1, 2, 3};
  record.kind = UndoRecord::kRecordsMoved;
  record.folderA = 7;
  record.folderB = 9;
  return record;
}

}  // namespace

TEST(UndoRecord, WritesReachTheInstalledRecordOnly) {
  // Without an owner the writers change nothing and do not fail.
  SetUndoRecord(Moved());
  ClearUndoRecord();

  InstalledRecord frame;
  EXPECT_FALSE(frame.record.CanUndo());
  SetUndoRecord(Moved());
  EXPECT_TRUE(frame.record.CanUndo());
  EXPECT_EQ(frame.record.ids, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(frame.record.folderA, 7);
  EXPECT_EQ(frame.record.folderB, 9);

  // A paste starts by dropping the ids only: the kind and folders stay.
  ClearUndoRecordIds();
  // With the kind still set, the answer turns false because the ids are gone.
  EXPECT_FALSE(frame.record.CanUndo());
  EXPECT_EQ(frame.record.kind, UndoRecord::kRecordsMoved);
  EXPECT_EQ(frame.record.folderA, 7);

  SetUndoRecord(Moved());
  ClearUndoRecord();
  EXPECT_FALSE(frame.record.CanUndo());
}

TEST(UndoRecord, KindsSplitIntoRecordsAndFolders) {
  struct Case {
    int kind;
    bool records;
    bool folders;
  };
  // Kinds 0 to 2 are records and 3 to 5 folders. The neighbours 6 and -1 belong to neither, so one
  // test is not simply the negation of the other.
  for (const Case& c : {Case{0, true, false}, Case{1, true, false}, Case{2, true, false}, Case{3, false, true},
                        Case{4, false, true}, Case{5, false, true}, Case{6, false, false}, Case{-1, false, false}}) {
    UndoRecord record;
    record.kind = c.kind;
    EXPECT_EQ(record.IsRecordKind(), c.records) << c.kind;
    EXPECT_EQ(record.IsFolderKind(), c.folders) << c.kind;
  }
}

TEST(UndoRecord, FolderKindsGoToTheTreesHandlerWhileItIsInstalled) {
  UndoRecord record;
  record.kind = UndoRecord::kFolderMoved;
  record.folderA = 100;
  EXPECT_FALSE(ReplayFolderUndo(record));

  int seenParent = 0;
  SetFolderUndoHandler([&](const UndoRecord& r) {
    seenParent = r.folderA;
    return r.kind == UndoRecord::kFolderMoved;
  });
  EXPECT_TRUE(ReplayFolderUndo(record));
  EXPECT_EQ(seenParent, 100);
  record.kind = UndoRecord::kFolderDeleted;
  // The handler is still installed but declines this kind, and its false is passed on to the
  // caller.
  EXPECT_FALSE(ReplayFolderUndo(record));

  // An empty function uninstalls the handler, which holds a reference to the local seenParent and
  // must not outlive this test.
  SetFolderUndoHandler({});
  record.kind = UndoRecord::kFolderMoved;
  EXPECT_FALSE(ReplayFolderUndo(record));
}

namespace {

class UndoRecordReplay : public FolIO::Test::UserTableFixture {};

}  // namespace

TEST_F(UndoRecordReplay, RecordKindsPutTheRecordsBack) {
  const std::int32_t folder7 = AddFolder(1, "综述");
  const std::int32_t target = AddFolder(1, "目标");
  const FolIO::Test::IdVector ids = {NewRecord(folder7, "一"), NewRecord(folder7, "二"), NewRecord(folder7, "三")};
  const std::string list = FolIO::JoinIds(ids);

  // Three records went to the recycle bin from the folder.
  ASSERT_EQ(db->DeleteRecords(list, folder7, kDeleteToRecycleBin), S_OK);
  UndoRecord recycled;
  recycled.ids = ids;
  recycled.kind = UndoRecord::kRecordsRecycled;
  // Here folderA is the folder the records return to, unlike in a move.
  recycled.folderA = folder7;
  EXPECT_EQ(ReplayRecordUndo(*db, recycled), S_OK);
  EXPECT_EQ(RecordsIn(folder7), ids);
  EXPECT_TRUE(RecordsIn(kRecycleBinFolder).empty());

  // Moved into the target, then back.
  ASSERT_EQ(db->MoveRecords(list, folder7, target), S_OK);
  UndoRecord moved;
  moved.ids = ids;
  moved.kind = UndoRecord::kRecordsMoved;
  moved.folderA = target;
  moved.folderB = folder7;
  EXPECT_EQ(ReplayRecordUndo(*db, moved), S_OK);
  EXPECT_EQ(RecordsIn(folder7), ids);
  EXPECT_TRUE(RecordsIn(target).empty());

  // Copied into the target: the copies leave it, the originals stay.
  std::string copies;
  ASSERT_EQ(db->CopyRecords(list, target, 0, &copies), S_OK);
  UndoRecord copied;
  // These are the ids of the new copies, not of the originals; with the originals' ids the undo
  // would aim at the wrong records.
  copied.ids = FolIO::ParseIdList(copies);
  copied.kind = UndoRecord::kRecordsCopied;
  copied.folderA = target;
  EXPECT_EQ(ReplayRecordUndo(*db, copied), S_OK);
  EXPECT_TRUE(RecordsIn(target).empty());
  EXPECT_EQ(RecordsIn(folder7), ids);

  // Nothing to replay for a folder kind or an empty record.
  UndoRecord folderKind;
  folderKind.ids = ids;
  folderKind.kind = UndoRecord::kFolderDeleted;
  // The ids are filled in, so the kind alone causes the refusal. S_FALSE counts as success under
  // SUCCEEDED, so a caller must compare with S_OK to know that something was undone.
  EXPECT_EQ(ReplayRecordUndo(*db, folderKind), S_FALSE);
  EXPECT_EQ(ReplayRecordUndo(*db, UndoRecord{}), S_FALSE);
}
