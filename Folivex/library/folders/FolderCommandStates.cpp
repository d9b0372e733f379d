/*
 * Decides from a node snapshot alone whether a folder command is enabled, which context menu the
 * node gets, and what an import or export works on. FolderCommandState answers the commands that
 * have a rule of their own while the tree is busy and passes the rest to FolderRule. The functions
 * keep no state between calls, so an answer is only as current as the snapshot. A new command
 * needs an entry in All and a case in one of the two switches, or it ends as kNoDecision.
 */
#include "Folivex/library/folders/FolderCommandStates.h"

#include "Folivex/core/WindowNumbers.h"

namespace {

using namespace FolderCommand;

constexpr std::int32_t kFolder2 = 2;
constexpr std::int32_t kFolder3 = 3;
constexpr std::int32_t kFolder4 = 4;
// The pages on which a database may be made or opened: literature
// management and thesis writing. The online search page works on its own
// result lists and keeps the database it has.
constexpr int kLiteraturePage = 11;
constexpr int kThesisPage = 13;
// The export engine's source kinds and export types (RecordsetProvider).
constexpr std::int32_t kSourceSelectedRecords = 2;
constexpr std::int32_t kSourceListedRecords = 4;
constexpr std::int32_t kSourceTreeNode = 8;
constexpr std::int32_t kExportStrategy = 7;

// Positions in the ordinary folder's menu.
constexpr int kNewPosition = 0;
constexpr int kSortPosition = 13;

// A rule that goes through here always decides; kNoDecision has to be returned explicitly.
CommandState From(bool enabled) { return enabled ? CommandState::kEnabled : CommandState::kDisabled; }

// True for the bin itself as well as for what lies below it, whereas below99 alone leaves the bin
// out. InFavourites works the same way.
bool InRecycleBin(const FolderNodeSnapshot& n) { return n.id == kRecycleBinFolder || n.below99; }
bool InFavourites(const FolderNodeSnapshot& n) { return n.id == kFavouritesFolder || n.below5; }
// An inclusive range test, so it holds only while the built-in ids between the root and the
// favourites stay consecutive.
bool BuiltInTopLevel(std::int32_t id) { return id >= kRootFolder && id <= kFavouritesFolder; }

CommandState FolderRule(int command, const FolderNodeSnapshot& n) {
  const bool folder = n.IsFolder();
  switch (command) {
    case kNewSibling:
      return From(folder && !BuiltInTopLevel(n.id) && !InRecycleBin(n) && !n.alert);
    // Only the root refuses a child here, while a sibling is refused beside any built-in folder:
    // folder 2 can get a subfolder but no new neighbour.
    case kNewChild:
      return From(folder && n.id != kRootFolder && !InRecycleBin(n) && !n.alert);
    // The root is not among the excluded ids, so it can be renamed.
    case kRename:
      return From(folder && n.id != kFolder2 && n.id != kFolder3 && n.id != kFolder4 && n.id != kFavouritesFolder &&
                  !InRecycleBin(n) && !n.alert);
    case kRestoreCurrent:
      return From(folder && n.canRestore);
    // Does not look at the selection: something restorable in the bin or any row in the list is
    // enough.
    case kRestoreAll:
      return From(n.restorableInRecycleBin || n.listRows > 0);
    case kRefresh:
      return From(folder);
    case kCut:
    case kCutStandard:
      // The favourites folder itself is already caught by BuiltInTopLevel, so below5 is enough.
      // Alert folders cannot be cut, but the copy rule lets them pass.
      return From(folder && !BuiltInTopLevel(n.id) && !n.below5 && !InRecycleBin(n) && !n.alert);
    case kCopy:
    case kCopyStandard:
      return From(folder && n.id != kRootFolder && !InFavourites(n) && !InRecycleBin(n));
    case kPaste:
    case kPasteStandard:
      // Nothing is pasted into the recycle bin: what lies there came through
      // a deletion and goes back through a restore.
      return From(folder && !n.firstRootItem && n.id != kRootFolder && !InFavourites(n) && !n.alert &&
                  !InRecycleBin(n) && (n.clipboardHasFolder || n.clipboardHasRecords));
    case kDelete:
    case kDeleteMenu:
    case kDeleteFolder:
      return From(folder && n.canDelete);
    case kExport:
      // Without a selection, or on a strategy, export stays enabled. This must come before the
      // other tests, which assume a selected node of another kind.
      if (!n.selected || n.kind == kStrategyNode) return CommandState::kEnabled;
      if (n.kind == kSpecialNode)
        return n.id == kSpecialGroupNode || n.id == kStrategyGroupNode ? CommandState::kDisabled
                                                                         : CommandState::kNoDecision;
      return From(!InRecycleBin(n));
    case kRecycleClear:
      return From(n.recycleBinListed && n.recycleBinHasContent);
    case kMoveFirst:
    case kMoveUp:
      // The order counts from 1, so moving up needs at least 2 and moving down an order below the
      // number of siblings. Of three folders the first can only go down, the third only up and the
      // second both ways.
      return From(n.selected && n.hasObject && n.kind == kFolderNode && n.order >= 2 && n.parentId != kRootFolder &&
                  !n.below99);
    case kMoveLast:
    case kMoveDown:
      return From(n.hasParentItem && n.parentId != kRootFolder && folder && !n.below99 &&
                  n.order < n.parentChildCount);
    case kSortAscending:
    case kSortDescending:
      // Sorting needs at least two siblings to have an effect.
      return From(n.selected && n.hasParentItem && n.parentId != kRootFolder && n.parentChildCount > 1);
    case kPromote:
      // The parent is tested too: a folder directly below a built-in one, such as folder 2, cannot
      // be promoted.
      return From(folder && !n.alert && !BuiltInTopLevel(n.id) && !BuiltInTopLevel(n.parentId) &&
                  !InRecycleBin(n));
    case kDemote:
      // An order above 1 means that another sibling comes before this folder; the first one cannot
      // be demoted.
      return From(folder && !n.alert && !BuiltInTopLevel(n.id) && n.id != kRecycleBinFolder &&
                  n.parentId != kRootFolder && !n.below99 && n.order > 1);
    case kProperties:
      return From(n.selected && n.hasObject && n.kind != kStrategyNode);
    case kDeleteStrategy:
      return From(n.selected && n.kind == kStrategyNode);
    case kEditStrategy:
    case kRunStrategy:
      return From(n.localSearchAvailable && n.selected && n.kind == kStrategyNode);
    case kAddStrategy:
      return From(n.localSearchAvailable);
    default:
      return CommandState::kNoDecision;
  }
}

}  // namespace

// The list is built on the first call and then shared, so the returned reference stays valid and
// callers need no copy.
const std::vector<int>& FolderCommand::All() {
  static const std::vector<int> all{
      kNewSibling, kNewChild,     kCopy,         kCopyStandard,   kCut,           kCutStandard,   kPaste,
      kPasteStandard, kDelete,    kDeleteMenu,   kDeleteFolder,   kRename,        kRefresh,       kImport,
      kExport,     kNewDatabase,  kOpenDatabase, kCompactDatabase, kDatabasePassword, kMoveFirst, kMoveUp,
      kMoveDown,   kMoveLast,     kSortAscending, kSortDescending, kProperties,   kRecycleClear,  kRestoreCurrent,
      kRestoreAll, kPromote,      kDemote,       kAddStrategy,    kEditStrategy,  kDeleteStrategy, kRunStrategy,
      kPrint,      kAnalysis};
  return all;
}

CommandState FolderCommandState(int command, const FolderNodeSnapshot& node) {
  switch (command) {
    case kPrint:
      return From(node.listRows > 0);
    case kImport:
      // Import is switched off outright during a rebuild, while the commands in the default branch
      // keep the state they had.
      if (node.busy) return CommandState::kDisabled;
      return From(node.IsFolder() && node.id != kRootFolder && !InFavourites(node) && !InRecycleBin(node) &&
                  !node.alert);
    case kNewDatabase:
    case kOpenDatabase:
      return From(node.page == kLiteraturePage || node.page == kThesisPage);
    case kCompactDatabase:
    case kDatabasePassword:
      // Available whatever is selected, even while the tree is busy.
      return CommandState::kEnabled;
    case kAnalysis:
      // No button promises an analysis that nothing carries out.
      return From(node.analysisAvailable);
    default:
      if (node.busy) return CommandState::kNoDecision;
      return FolderRule(command, node);
  }
}

FolderMenuChoice ChooseFolderMenu(const FolderNodeSnapshot& node) {
  FolderMenuChoice choice;
  if (!node.selected) return choice;
  if (node.kind == kStrategyNode) {
    choice.menu = FolderMenuChoice::kSearchPolicy;
    // A strategy loses position 0 of this menu, and the strategy group loses positions 1 to 3 and
    // keeps 0.
    choice.removedPositions = {0};
    return choice;
  }
  if (node.kind == kSpecialNode) {
    if (node.id != kStrategyGroupNode) return choice;
    choice.menu = FolderMenuChoice::kSearchPolicy;
    choice.removedPositions = {3, 2, 1};
    return choice;
  }
  // Tested only after the strategy and special nodes, which get their menu even without an engine
  // object.
  if (!node.hasObject) return choice;
  if (InRecycleBin(node)) {
    choice.menu = FolderMenuChoice::kRecycleBin;
    return choice;
  }
  choice.menu = FolderMenuChoice::kMenuPop;
  const bool root = node.parentId == 0;
  // Position 13 is pushed before 0 because removing 0 first would move the sort entry to 12. A
  // node with parent 0 loses both, a child of the root folder only the sort entry unless it is an
  // alert folder.
  if (root || node.parentId == kRootFolder) choice.removedPositions.push_back(kSortPosition);
  if (root || node.alert) choice.removedPositions.push_back(kNewPosition);
  return choice;
}

// Wider than the import command's rule: alert folders and folders below the favourites are
// accepted here.
bool IsImportTargetFolder(const FolderNodeSnapshot& node) {
  return node.IsFolder() && node.id != 0 && node.id != kRootFolder && node.id != kFavouritesFolder &&
         !InRecycleBin(node);
}

// A selected strategy takes precedence over the asking window and is the only case with a fixed
// export type; the others pass -1. A window that is neither the list nor the tree gets source kind
// 0.
ExportKinds ChooseExportKinds(bool strategySelected, int from) {
  if (strategySelected) return {kExportStrategy, kSourceListedRecords};
  if (from == WindowNumbers::LIReportWnd) return {-1, kSourceSelectedRecords};
  if (from == WindowNumbers::LIFolderView) return {-1, kSourceTreeNode};
  return {-1, 0};
}
