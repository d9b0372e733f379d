// The folder tree's decisions without a window or a database: the enabling
// table over node snapshots, the context menus, the drop effects, the folder
// blocks, the names the tree makes and the order arithmetic of siblings.

#include "Folivex/library/folders/FolderCommandStates.h"
#include "Folivex/library/folders/FolderNames.h"
#include "Folivex/library/folders/FolderOrders.h"
#include "Folivex/library/folders/FolderTransfer.h"
#include "Platform/Guid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named: the command numbers it uses stay out of the tests built with it.
namespace FolderCommandsCases {

using namespace FolderCommand;
constexpr CommandState kOn = CommandState::kEnabled;
constexpr CommandState kOff = CommandState::kDisabled;
constexpr CommandState kNone = CommandState::kNoDecision;

FolderNodeSnapshot Folder(std::int32_t id, std::int32_t parent) {
  FolderNodeSnapshot n;
  n.selected = true;
  n.kind = kFolderNode;
  n.hasObject = true;
  n.id = id;
  n.parentId = parent;
  n.hasParentItem = parent != 0;
  n.firstRootItem = parent == 0;
  n.order = 2;
  n.parentChildCount = 3;
  n.canDelete = id >= kFirstUserFolder;
  return n;
}

FolderNodeSnapshot Special(std::int32_t code) {
  FolderNodeSnapshot n;
  n.selected = true;
  n.kind = kSpecialNode;
  n.hasObject = true;
  n.id = code;
  n.parentId = code == 50 || code == 55 ? 1 : 50;
  n.hasParentItem = true;
  return n;
}

FolderNodeSnapshot Strategy() {
  FolderNodeSnapshot n;
  n.selected = true;
  n.kind = kStrategyNode;
  n.parentId = 55;
  n.hasParentItem = true;
  return n;
}

struct Node {
  const char* label;
  FolderNodeSnapshot snapshot;
};

std::vector<Node> Nodes() {
  FolderNodeSnapshot below7 = Folder(120, 7);
  below7.alert = true;
  FolderNodeSnapshot folder7 = Folder(7, 1);
  folder7.alert = true;
  FolderNodeSnapshot below99 = Folder(130, 99);
  below99.below99 = true;
  below99.canRestore = true;
  FolderNodeSnapshot below5 = Folder(140, 5);
  below5.below5 = true;
  FolderNodeSnapshot user = Folder(150, 2);
  FolderNodeSnapshot busy = user;
  busy.busy = true;
  return {{"root", Folder(1, 0)},       {"folder 2", Folder(2, 1)},  {"folder 5", Folder(5, 1)},
          {"folder 6", [] { auto n = Folder(6, 1); n.alert = true; return n; }()},
          {"folder 7", folder7},        {"below 7", below7},         {"bin 99", Folder(99, 1)},
          {"below 99", below99},        {"below 5", below5},         {"user folder", user},
          {"virtual 50", Special(50)},  {"virtual 53", Special(53)}, {"virtual 55", Special(55)},
          {"strategy", Strategy()},     {"busy", busy}};
}

// One row per command: the expected state on each node of Nodes(), in order.
struct Row {
  int command;
  std::vector<CommandState> expected;
};

TEST(FolderCommandStates, TheTableOverEveryKindOfNode) {
  //                    root  f2    f5    f6    f7    b7    99    b99   b5    user  v50   v53   v55   strat busy
  const std::vector<Row> rows = {
      {kNewSibling,     {kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOn,  kOn,  kOff, kOff, kOff, kOff, kNone}},
      {kNewChild,       {kOff, kOn,  kOn,  kOff, kOff, kOff, kOff, kOff, kOn,  kOn,  kOff, kOff, kOff, kOff, kNone}},
      {kRename,         {kOn,  kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOn,  kOn,  kOff, kOff, kOff, kOff, kNone}},
      {kRestoreCurrent, {kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOn,  kOff, kOff, kOff, kOff, kOff, kOff, kNone}},
      {kRefresh,        {kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOff, kOff, kOff, kOff, kNone}},
      {kImport,         {kOff, kOn,  kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOn,  kOff, kOff, kOff, kOff, kOff}},
      {kCut,            {kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOn,  kOff, kOff, kOff, kOff, kNone}},
      {kCopy,           {kOff, kOn,  kOff, kOn,  kOn,  kOn,  kOff, kOff, kOff, kOn,  kOff, kOff, kOff, kOff, kNone}},
      {kCopyStandard,   {kOff, kOn,  kOff, kOn,  kOn,  kOn,  kOff, kOff, kOff, kOn,  kOff, kOff, kOff, kOff, kNone}},
      {kDelete,         {kOff, kOff, kOff, kOff, kOff, kOn,  kOff, kOn,  kOn,  kOn,  kOff, kOff, kOff, kOff, kNone}},
      {kExport,         {kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOff, kOff, kOn,  kOn,  kOff, kNone, kOff, kOn, kNone}},
      {kProperties,     {kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOff, kNone}},
      {kDeleteStrategy, {kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOn,  kNone}},
      {kRunStrategy,    {kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kNone}},
      {kPromote,        {kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kNone}},
      {kAnalysis,       {kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff}},
      {kCompactDatabase, {kOn, kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn,  kOn}},
  };
  const std::vector<Node> nodes = Nodes();
  for (const Row& row : rows) {
    ASSERT_EQ(row.expected.size(), nodes.size()) << row.command;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      // The delete rule reads the engine's answer; below 7 the engine says no
      // in the tree, here the snapshot carries what CanDeleteDir answered.
      FolderNodeSnapshot n = nodes[i].snapshot;
      if (row.command == kDelete) n.canDelete = row.expected[i] == kOn;
      EXPECT_EQ(FolderCommandState(row.command, n), row.expected[i])
          << "command " << row.command << " on " << nodes[i].label;
    }
  }
}

TEST(FolderCommandStates, PasteNeedsAFolderOrRecordsOnTheClipboardAndNeverGoesIntoTheBin) {
  FolderNodeSnapshot user = Folder(150, 2);
  EXPECT_EQ(FolderCommandState(kPaste, user), kOff) << "empty clipboard";
  user.clipboardHasRecords = true;
  EXPECT_EQ(FolderCommandState(kPaste, user), kOn);
  FolderNodeSnapshot bin = Folder(99, 1);
  bin.clipboardHasRecords = true;
  EXPECT_EQ(FolderCommandState(kPaste, bin), kOff) << "records are not pasted into the recycle bin";
  FolderNodeSnapshot below5 = Folder(140, 5);
  below5.below5 = true;
  below5.clipboardHasFolder = true;
  EXPECT_EQ(FolderCommandState(kPasteStandard, below5), kOff);
  FolderNodeSnapshot root = Folder(1, 0);
  root.clipboardHasFolder = true;
  EXPECT_EQ(FolderCommandState(kPaste, root), kOff);
}

TEST(FolderCommandStates, OrderCommandsFollowThePositionAmongSiblings) {
  struct Case {
    const char* label;
    std::int32_t parent;
    std::int32_t order;
    std::int32_t count;
    CommandState upFirst, downLast, sort;
  } cases[] = {
      {"first of three", 2, 1, 3, kOff, kOn, kOn},
      {"middle of three", 2, 2, 3, kOn, kOn, kOn},
      {"last of three", 2, 3, 3, kOn, kOff, kOn},
      {"only child", 2, 1, 1, kOff, kOff, kOff},
      {"top level", 1, 2, 6, kOff, kOff, kOff},
  };
  for (const Case& c : cases) {
    FolderNodeSnapshot n = Folder(150, c.parent);
    n.order = c.order;
    n.parentChildCount = c.count;
    EXPECT_EQ(FolderCommandState(kMoveFirst, n), c.upFirst) << c.label;
    EXPECT_EQ(FolderCommandState(kMoveUp, n), c.upFirst) << c.label;
    EXPECT_EQ(FolderCommandState(kMoveDown, n), c.downLast) << c.label;
    EXPECT_EQ(FolderCommandState(kMoveLast, n), c.downLast) << c.label;
    EXPECT_EQ(FolderCommandState(kSortAscending, n), c.sort) << c.label;
    EXPECT_EQ(FolderCommandState(kDemote, n), c.order > 1 && c.parent != 1 ? kOn : kOff) << c.label;
  }
  EXPECT_EQ(FolderCommandState(kPromote, Folder(160, 150)), kOn) << "a folder below a user folder goes up";
  FolderNodeSnapshot inBin = Folder(130, 99);
  inBin.below99 = true;
  EXPECT_EQ(FolderCommandState(kMoveUp, inBin), kOff);
  EXPECT_EQ(FolderCommandState(kMoveDown, inBin), kOff);
}

TEST(FolderCommandStates, DatabaseAndBinCommands) {
  FolderNodeSnapshot n = Folder(150, 2);
  for (const int page : {11, 13}) {
    n.page = page;
    EXPECT_EQ(FolderCommandState(kNewDatabase, n), kOn) << page;
    EXPECT_EQ(FolderCommandState(kOpenDatabase, n), kOn) << page;
  }
  n.page = 12;
  EXPECT_EQ(FolderCommandState(kNewDatabase, n), kOff);
  EXPECT_EQ(FolderCommandState(kDatabasePassword, n), kOn);

  EXPECT_EQ(FolderCommandState(kRecycleClear, n), kOff) << "no recycle bin in the tree";
  n.recycleBinListed = true;
  EXPECT_EQ(FolderCommandState(kRecycleClear, n), kOff) << "an empty recycle bin";
  n.recycleBinHasContent = true;
  EXPECT_EQ(FolderCommandState(kRecycleClear, n), kOn);

  EXPECT_EQ(FolderCommandState(kRestoreAll, n), kOff);
  n.listRows = 1;
  EXPECT_EQ(FolderCommandState(kRestoreAll, n), kOn);
  EXPECT_EQ(FolderCommandState(kPrint, n), kOn);
  n.listRows = 0;
  n.restorableInRecycleBin = true;
  EXPECT_EQ(FolderCommandState(kRestoreAll, n), kOn);
  EXPECT_EQ(FolderCommandState(kPrint, n), kOff);

  EXPECT_EQ(FolderCommandState(kAnalysis, n), kOff) << "nothing carries the analysis out";
  n.analysisAvailable = true;
  EXPECT_EQ(FolderCommandState(kAnalysis, n), kOn);

  FolderNodeSnapshot strategy = Strategy();
  strategy.localSearchAvailable = true;
  EXPECT_EQ(FolderCommandState(kEditStrategy, strategy), kOn);
  EXPECT_EQ(FolderCommandState(kAddStrategy, strategy), kOn);
}

TEST(FolderContextMenu, EachKindOfNodeGetsItsMenu) {
  using M = FolderMenuChoice;
  FolderNodeSnapshot below7 = Folder(120, 7);
  below7.alert = true;
  FolderNodeSnapshot below99 = Folder(130, 99);
  below99.below99 = true;
  struct Case {
    const char* label;
    FolderNodeSnapshot node;
    M::Menu menu;
    std::vector<int> removed;
  } cases[] = {
      {"root", Folder(1, 0), M::kMenuPop, {13, 0}},
      {"top level", Folder(2, 1), M::kMenuPop, {13}},
      {"below 7", below7, M::kMenuPop, {0}},
      {"user folder", Folder(150, 2), M::kMenuPop, {}},
      {"bin", Folder(99, 1), M::kRecycleBin, {}},
      {"below 99", below99, M::kRecycleBin, {}},
      {"virtual 53", Special(53), M::kNoMenu, {}},
      {"virtual 55", Special(55), M::kSearchPolicy, {3, 2, 1}},
      {"strategy", Strategy(), M::kSearchPolicy, {0}},
  };
  for (const Case& c : cases) {
    const FolderMenuChoice choice = ChooseFolderMenu(c.node);
    EXPECT_EQ(choice.menu, c.menu) << c.label;
    EXPECT_EQ(choice.removedPositions, c.removed) << c.label;
  }
}

TEST(FolderImportTarget, OnlyOrdinaryFoldersTakeDroppedFiles) {
  FolderNodeSnapshot below99 = Folder(130, 99);
  below99.below99 = true;
  FolderNodeSnapshot none;
  struct Case {
    const char* label;
    FolderNodeSnapshot node;
    bool target;
  } cases[] = {
      {"nothing selected", none, false}, {"folder 0", Folder(0, 1), false}, {"root", Folder(1, 0), false},
      {"favourites", Folder(5, 1), false}, {"bin", Folder(99, 1), false}, {"below 99", below99, false},
      {"virtual 51", Special(51), false},   {"strategy", Strategy(), false},   {"folder 2", Folder(2, 1), true},
      {"user folder", Folder(150, 2), true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsImportTargetFolder(c.node), c.target) << c.label;
}

TEST(FolderExportKinds, TheStrategyDecidesFirstThenTheAskingWindow) {
  struct Case {
    bool strategy;
    int from;
    std::int32_t type, kind;
  } cases[] = {{true, 30, 7, 4}, {true, 17, 7, 4}, {false, 30, -1, 2}, {false, 17, -1, 8}, {false, 5, -1, 0}};
  for (const Case& c : cases) {
    const ExportKinds kinds = ChooseExportKinds(c.strategy, c.from);
    EXPECT_EQ(kinds.exportType, c.type) << c.strategy << " " << c.from;
    EXPECT_EQ(kinds.sourceKind, c.kind) << c.strategy << " " << c.from;
  }
}

TEST(FolderDropEffect, FoldersAndRecordsOverEachTarget) {
  auto folderOver = [](std::int32_t target) {
    FolderDropContext c;
    c.onItem = true;
    c.targetIsFolder = true;
    c.targetId = target;
    c.folderDragged = true;
    return c;
  };
  auto recordsOver = [](std::int32_t target, std::int32_t source, bool ctrl, bool shift) {
    FolderDropContext c;
    c.onItem = true;
    c.targetIsFolder = true;
    c.targetId = target;
    c.recordsDragged = true;
    c.sourceFolder = source;
    c.ctrl = ctrl;
    c.shift = shift;
    return c;
  };
  FolderDropContext onRoot = folderOver(1);
  onRoot.firstRootItem = true;
  FolderDropContext ontoParent = folderOver(2);
  ontoParent.targetIsDraggedOrParent = true;
  FolderDropContext ontoChild = folderOver(160);
  ontoChild.targetBelowDragged = true;
  FolderDropContext ontoFavourites = folderOver(5);
  ontoFavourites.targetInFavourites = true;
  FolderDropContext ontoAlert = folderOver(7);
  ontoAlert.targetAlert = true;
  FolderDropContext ontoVirtual = folderOver(53);
  ontoVirtual.targetIsFolder = false;
  FolderDropContext offItems = folderOver(150);
  offItems.onItem = false;
  FolderDropContext recordsOntoFavourites = recordsOver(140, 2, false, false);
  recordsOntoFavourites.targetInFavourites = true;
  FolderDropContext recordsBelow7 = recordsOver(120, 2, true, false);
  recordsBelow7.targetAlert = true;
  FolderDropContext neither;
  neither.onItem = true;
  neither.targetIsFolder = true;

  struct Case {
    const char* label;
    FolderDropContext context;
    DropEffect effect;
  } cases[] = {
      {"folder onto a folder", folderOver(150), DropEffect::kMove},
      {"folder onto the root item", onRoot, DropEffect::kNone},
      {"folder onto itself or its parent", ontoParent, DropEffect::kNone},
      {"folder onto its descendant", ontoChild, DropEffect::kNone},
      {"folder onto the favourites", ontoFavourites, DropEffect::kNone},
      {"folder onto an alert folder", ontoAlert, DropEffect::kNone},
      {"folder onto a virtual node", ontoVirtual, DropEffect::kNone},
      {"off every item", offItems, DropEffect::kNone},
      {"records, no keys", recordsOver(150, 2, false, false), DropEffect::kMove},
      {"records with Ctrl", recordsOver(150, 2, true, false), DropEffect::kCopy},
      {"records with Ctrl and Shift", recordsOver(150, 2, true, true), DropEffect::kLink},
      {"records with Shift alone", recordsOver(150, 2, false, true), DropEffect::kMove},
      {"records onto their own folder", recordsOver(150, 150, true, false), DropEffect::kNone},
      {"records below the favourites", recordsOntoFavourites, DropEffect::kLink},
      {"records below folder 7", recordsBelow7, DropEffect::kNone},
      {"neither format", neither, DropEffect::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderDropEffect(c.context), c.effect) << c.label;
}

TEST(FolderBlocks, ReadBackOnlyForTheirOwnDatabaseAndSize) {
  const GUID mine = ParseGuidText("{6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F}");
  const GUID other = ParseGuidText("{11111111-2222-3333-4444-555555555555}");
  const auto clip = WriteFolderClipboardBlock(mine, 123);
  const auto drag = WriteFolderDragBlock(mine, 456);
  ASSERT_EQ(clip.size(), 20u);
  ASSERT_EQ(drag.size(), 24u);
  EXPECT_EQ(clip[16], 123);
  EXPECT_EQ(drag[0], 456 & 0xFF);

  EXPECT_EQ(ReadFolderClipboardBlock(clip, mine).status, FolderBlockStatus::kValid);
  EXPECT_EQ(ReadFolderClipboardBlock(clip, mine).folderId, 123);
  EXPECT_EQ(ReadFolderDragBlock(drag, mine).folderId, 456);
  EXPECT_EQ(ReadFolderClipboardBlock(clip, other).status, FolderBlockStatus::kForeignDatabase);
  EXPECT_EQ(ReadFolderDragBlock(drag, GUID_NULL).status, FolderBlockStatus::kNoIdentity);
  EXPECT_EQ(ReadFolderClipboardBlock(drag, mine).status, FolderBlockStatus::kMalformed) << "a drag block";
  EXPECT_EQ(ReadFolderDragBlock(clip, mine).status, FolderBlockStatus::kMalformed) << "a clipboard block";
  EXPECT_EQ(ReadFolderDragBlock({}, mine).status, FolderBlockStatus::kMalformed);
}

TEST(FolderNames, NewCopyAndUniqueNames) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* label;
    std::optional<std::string> made;
    std::optional<std::string> expected;
  } cases[] = {
      {"new, nothing taken", MakeNewFolderName({}), "新分类"},
      {"new, base and 1 taken", MakeNewFolderName({"新分类", "新分类1", "其他"}), "新分类2"},
      {"new, letter case differs", MakeNewFolderName({"新分类X"}), "新分类"},
      {"copy, name free", MakeCopyName({"B"}, "A"), "A"},
      {"copy, name taken", MakeCopyName({"A"}, "A"), "复件 A"},
      {"copy, both taken", MakeCopyName({"A", "复件 A"}, "A"), "复件1A"},
      {"copy, three taken", MakeCopyName({"A", "复件 A", "复件1A"}, "A"), "复件2A"},
      {"unique, free", MakeUniqueName("新分类", {"x"}), "新分类"},
      {"unique, base and 1 taken", MakeUniqueName("新分类", {"新分类", "新分类1"}), "新分类2"},
      {"unique, case differs", MakeUniqueName("abc", {"ABC"}), "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.made, c.expected) << c.label;

  // Every try taken: no name rather than a taken one.
  Names taken{"新分类"};
  for (int i = 1; i <= 99999; ++i) taken.push_back("新分类" + std::to_string(i));
  EXPECT_EQ(MakeNewFolderName(taken), std::nullopt);
  taken.pop_back();
  EXPECT_EQ(MakeNewFolderName(taken), "新分类99999");

  EXPECT_EQ(TrimFolderName("  名称 \t"), "名称");
  EXPECT_EQ(TrimFolderName("   "), "");
}

TEST(FolderOrders, MovesAmongSiblings) {
  struct Case {
    const char* label;
    SiblingMove move;
    SiblingOrders orders;
    std::size_t selected;
    SiblingOrders expected;
  } cases[] = {
      {"first: third of five", SiblingMove::kFirst, {1, 2, 3, 4, 5}, 2, {2, 3, 1, 4, 5}},
      {"last: second of four", SiblingMove::kLast, {1, 2, 3, 4}, 1, {1, 4, 2, 3}},
      {"down: middle", SiblingMove::kDown, {1, 2, 3}, 1, {1, 3, 2}},
      {"up: middle", SiblingMove::kUp, {1, 2, 3}, 1, {2, 1, 3}},
      {"down: last goes past the others", SiblingMove::kDown, {1, 2, 3}, 2, {1, 2, 4}},
      {"up: first goes to 0", SiblingMove::kUp, {1, 2, 3}, 0, {0, 2, 3}},
      {"first: already first", SiblingMove::kFirst, {1, 2}, 0, {1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveSiblingOrders(c.move, c.orders, c.selected), c.expected) << c.label;
}

TEST(FolderOrders, SortReinsertAndCloseGap) {
  const std::vector<std::string> names{"张", "abc", "安", "Zed"};
  EXPECT_EQ(SortSiblingOrders(names, true), (SiblingOrders{4, 2, 3, 1}))
      << "other characters before ideographs by code unit, ideographs by pinyin";
  EXPECT_EQ(SortSiblingOrders(names, false), (SiblingOrders{1, 3, 2, 4}));
  EXPECT_TRUE(CompareFolderNames("安", "张", true));
  EXPECT_FALSE(CompareFolderNames("安", "安", true)) << "equal names are not ordered";

  EXPECT_EQ(ReinsertSiblingOrders({1, 2, -1, 3}, 2), (SiblingOrders{1, 3, 2, 4}));
  EXPECT_EQ(ReinsertSiblingOrders({1, 2, -1}, 3), (SiblingOrders{1, 2, 3}));
  EXPECT_EQ(ReinsertSiblingOrders({-1, 1}, 1), (SiblingOrders{1, 2}));
  EXPECT_EQ(CloseSiblingGap({1, 2, 3}, 1), (SiblingOrders{1, 2, 2})) << "the second of three leaves 1 and 2";
}

}  // namespace
