#pragma once
// Which folder-tree command is enabled on which node, and which context menu
// a node gets. The tree takes a snapshot of the selected node (and of the
// few things around it the rules read: the clipboard, the list's rows, the
// recycle bin) and asks these functions; nothing here talks to the engine or
// to a window, so the whole table is tested without either.

#include "Folivex/library/views/FolderNodes.h"

#include <cstdint>
#include <vector>

// The tree's commands: ids of the tree's menu resource and of the ribbon;
// the main frame routes 5200-5299 here first, menus and the toolbar send the
// rest.
namespace FolderCommand {
inline constexpr int kNewSibling = 11157;      // "同级目录"
inline constexpr int kNewChild = 11158;        // "下级目录"
inline constexpr int kCopy = 3042;             // "复制(&C)"
inline constexpr int kCopyStandard = 57634;
inline constexpr int kCut = 3043;              // "剪切(&T)"
inline constexpr int kCutStandard = 57635;
inline constexpr int kPaste = 3045;            // "粘贴(&P)"
inline constexpr int kPasteStandard = 57637;
inline constexpr int kDelete = 3046;           // "删除(&D)\tDel"
inline constexpr int kDeleteMenu = 32863;
inline constexpr int kDeleteFolder = 33312;    // "删除目录"
inline constexpr int kRename = 32998;          // "重命名(&R)\tF2"
inline constexpr int kRefresh = 33217;         // "刷新(&F)\tF5"
inline constexpr int kImport = 5200;           // "导入(&I)..."
inline constexpr int kExport = 5201;           // "导出(&E)..."
inline constexpr int kNewDatabase = 5202;
inline constexpr int kOpenDatabase = 5203;
inline constexpr int kCompactDatabase = 5204;
inline constexpr int kDatabasePassword = 5205;
inline constexpr int kMoveFirst = 33250;       // "移到首位"
inline constexpr int kMoveUp = 33257;          // "向上移动"
inline constexpr int kMoveDown = 33256;        // "向下移动"
inline constexpr int kMoveLast = 33255;        // "移到末位"
inline constexpr int kSortAscending = 3047;    // "同级升序A-Z"
inline constexpr int kSortDescending = 3048;   // "同级降序Z-A"
inline constexpr int kProperties = 33243;      // "属性(&P)"
inline constexpr int kRecycleClear = 33002;    // "清空回收站"
inline constexpr int kRestoreCurrent = 32951;  // "还原当前"
inline constexpr int kRestoreAll = 32952;      // "还原所有"
inline constexpr int kPromote = 33310;         // "目录升级"
inline constexpr int kDemote = 33311;          // "目录降级"
inline constexpr int kAddStrategy = 33297;     // "添加检索策略"
inline constexpr int kEditStrategy = 33298;    // "修改检索策略"
inline constexpr int kDeleteStrategy = 33299;  // "删除检索策略"
inline constexpr int kRunStrategy = 33300;     // "执行检索"
inline constexpr int kPrint = 57607;
inline constexpr int kAnalysis = 11033;        // "文献分析"

// Every command the tree answers, for the routing and the menus.
const std::vector<int>& All();
}  // namespace FolderCommand

// What the rules read about the selected node. Folder ids and relations come
// from the engine at the moment of asking.
struct FolderNodeSnapshot {
  // The tree is being rebuilt: most rules make no decision then.
  bool busy = false;
  // No node record means no selection (or an item without a node).
  bool selected = false;
  FolderNodeKind kind = kFolderNode;
  // The node carries its engine object (a folder or a virtual node).
  bool hasObject = false;
  std::int32_t id = 0;
  std::int32_t parentId = 0;
  // The item is the first item of the tree (the database's root).
  bool firstRootItem = false;
  bool hasParentItem = false;
  // Below the favourites (5), below the recycle bin (99); `alert`: one of
  // the alert folders 6 to 10 or below one of them.
  bool below5 = false;
  bool below99 = false;
  bool alert = false;
  // The folder's 1-based order among its siblings, and the number of child
  // folders of the parent item's folder.
  std::int32_t order = 0;
  std::int32_t parentChildCount = 0;
  // The engine's answers for the folder: CanDeleteDir, CanRestore.
  bool canDelete = false;
  bool canRestore = false;

  bool clipboardHasFolder = false;
  bool clipboardHasRecords = false;
  std::int32_t listRows = 0;
  // The node list holds folder 99; it has child items or records; some
  // folder directly in it can be restored.
  bool recycleBinListed = false;
  bool recycleBinHasContent = false;
  bool restorableInRecycleBin = false;

  // The main frame's ribbon tab (11 literature management, 12 online search,
  // 13 thesis writing).
  int page = 11;
  // The local search that adds, edits and runs strategies has a database
  // to work on.
  bool localSearchAvailable = false;
  // The main frame carries out its literature analysis (1258), which the
  // tree's "文献分析" runs.
  bool analysisAvailable = false;

  bool IsFolder() const { return selected && kind == kFolderNode && hasObject; }
};

enum class CommandState {
  // The framework's default applies (the command stays as it was).
  kNoDecision,
  kEnabled,
  kDisabled,
};

CommandState FolderCommandState(int command, const FolderNodeSnapshot& node);

// The context menu of a node: which of the tree menu's submenus, with the
// positions to take out (highest first, so that the others keep theirs).
struct FolderMenuChoice {
  enum Menu {
    kNoMenu,
    kMenuPop,      // "menu_pop", the ordinary folder's menu
    kRecycleBin,   // "recycle_bin"
    kSearchPolicy, // "search_policy"
  };
  Menu menu = kNoMenu;
  std::vector<int> removedPositions;
};

FolderMenuChoice ChooseFolderMenu(const FolderNodeSnapshot& node);

// Whether files dropped on the list while this node is selected are imported
// into it: an ordinary folder, not the root, the favourites or the recycle
// bin or anything in it. Otherwise the import task keeps its own default.
bool IsImportTargetFolder(const FolderNodeSnapshot& node);

// What the export engine is told about the records it exports.
struct ExportKinds {
  std::int32_t exportType = -1;
  std::int32_t sourceKind = 0;
};

// `from` is the window that asked: 30 the literature list, 17 the tree.
ExportKinds ChooseExportKinds(bool strategySelected, int from);
