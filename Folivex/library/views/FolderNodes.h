#pragma once
// The nodes of the literature folder tree: what every tree item carries
// (FolderNodeData), the list of all of them that the tree holds, the picture
// each node shows, and the small decisions about nodes that the tree makes
// (captions, tooltips, label editing, the request to the list, the value
// that remembers the selection).
//
// A node is a folder of the open database, a virtual node (records chosen by
// a rule, codes 50 to 60) or a saved search strategy. Folder ids and
// virtual-node codes share one number space, so lookups by id find either.
// Engine calls raise the engine's failures as CComError; the tree's handlers
// catch them.

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/ConfigSections.h"
#include "Folivex/core/PrivateMessages.h"
#include "Platform/ComPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

enum FolderNodeKind : std::int32_t {
  kFolderNode = 0,
  kSpecialNode = 1,
  kStrategyNode = 2,
};

struct FolderNodeData {
  // A folder: its parent's id, 0 for the root. A virtual node: 1 for the
  // top nodes 50 and 55, else its parent node's code. A strategy: 55.
  std::int32_t parentId = 0;
  // 1 after the item was last expanded, 0 after it was collapsed.
  std::int32_t expanded = 0;
  FolderNodeKind kind = kFolderNode;
  CComPtr<ILIFolder> folder;
  CComPtr<ILISpecialFolder> special;
  // The tree's handle of the item that shows the node.
  void* item = nullptr;
  // The folder id or virtual-node code, read when the node is made; 0 for a
  // strategy, which no lookup by id finds.
  std::int32_t id = 0;
  // The folder is one of the alert folders 6 to 10 or lies under one: it
  // shows a count of new records and is closed to editing.
  bool alert = false;

  bool IsFolder() const { return kind == kFolderNode && folder; }
  bool IsSpecial() const { return kind == kSpecialNode && special; }
};

// The tree's images, in the order of its image list: a plain and a selected
// picture for most folders.
enum FolderImage : int {
  kImageRoot = 0,
  kImageAlert = 1,
  kImageAlertOpen = 2,
  kImageUnderAlert = 3,
  kImageUnderAlertOpen = 4,
  kImageFolder2 = 5,
  kImageFolder2Open = 6,
  kImageFolder3 = 7,
  kImageFolder3Open = 8,
  kImageFolder4 = 9,
  kImageFolder4Open = 10,
  kImageFavourites = 11,
  kImageFavouritesOpen = 12,
  kImageRecycleBin = 13,
  kImageFolder = 14,
  kImageFolderOpen = 15,
  kImageSpecial = 16,
  kImageStrategy = 17,
  kFolderImageCount = 18,
};

bool IsAlertFolderId(std::int32_t id);
// Whether the folder lies anywhere below the folder of that id.
bool IsFolderBelow(ILIFolder* folder, std::int32_t ancestorId);

class CFolderNodeList;
// The node of a folder (parent id, id, alert mark). The alert mark is the
// parent's node's when `known` holds it, so that a tree built from the top
// reads each folder's parent once; else it is asked of the engine, which
// walks up the folder's whole path.
std::unique_ptr<FolderNodeData> MakeFolderNode(CComPtr<ILIFolder> folder, const CFolderNodeList* known = nullptr);
// The node of a virtual node.
std::unique_ptr<FolderNodeData> MakeSpecialNode(CComPtr<ILISpecialFolder> node);

// The caption: the database's name for the root folder, else the name.
std::string NodeCaption(const FolderNodeData& node);

// The picture a node is inserted with.
int NodeImage(const FolderNodeData& node);
// The pictures a node changes to when it gains and loses the selection;
// nothing for the root, the recycle bin and a node without its object.
struct SelectionImages {
  int selected = 0;
  int plain = 0;
};
std::optional<SelectionImages> NodeSelectionImages(const FolderNodeData& node);

// The text the virtual nodes 56 to 60 keep in the database value
// "LastSearch" (56 its first column, 57 to 60 the others); empty for other
// codes and when nothing is kept.
std::string GetQuerySql(IUserTable* database, std::int32_t code);

// The tooltip of a virtual node; nothing for code 50. `querySql` is the
// node's GetQuerySql text, asked only for codes 57 to 60, where the part
// after its first "___" is the text for the user.
std::optional<std::string> SpecialNodeTip(std::int32_t code, const std::string& querySql);
// A tooltip of more than 79 characters becomes its first 76 and "...".
std::string FitTipText(const std::string& text);

// Whether the user may rename the node in place: folders that are not built
// in, not in the recycle bin and not alert folders.
bool CanEditLabel(const FolderNodeData& node);

// The request that asks the literature list for the node's records.
ListShowRequest MakeNodeShowRequest(const FolderNodeData& node, std::int32_t selectRecord, bool force);

// Whether the node's list takes in records just stored into the folder
// `folderId` (0: not known): that folder's own node, the last import and the
// recently changed records.
bool ListsRecordsImportedInto(const FolderNodeData& node, std::int32_t folderId);

// The value kept under "SelFolder", "ID" for the selected node: the code of a
// virtual node, 2 for a strategy, else the folder id.
std::int32_t SelectionValue(const FolderNodeData& node);

// Which virtual nodes the display setting shows: the top nodes 50 and 55
// and the children 51 to 54; any other child is shown with its parent.
bool ShowsSpecialNode(std::int32_t code, const tagFolderDisplay& display);

// All nodes of the tree in insertion order; it owns them, the tree's items
// point into it. A lookup by id costs the same for any number of nodes, and
// what lies below a node is found from the nodes' parent ids, without the
// engine: a tree is built and rebuilt in time that grows with its folders,
// not with their folders times their depth.
class CFolderNodeList {
 public:
  FolderNodeData* Add(std::unique_ptr<FolderNodeData> node);
  // The first folder or virtual node with that id or code; strategies never
  // match. Null when none.
  FolderNodeData* FindNodeData(std::int32_t id) const;
  // Takes out the node and every node of its kind below it (strategies and
  // nodes without an object are left alone), keeping the order of the rest.
  // The tree deletes the items first: they point into the nodes.
  void RemoveNodeAndBelow(const FolderNodeData* node);
  // Takes out every folder node below the folder of that id.
  void RemoveFoldersBelow(std::int32_t folderId);
  // Takes out every node but one (the root, when everything below it is
  // built again).
  void RemoveAllBut(const FolderNodeData* kept);
  // Takes out every strategy node (before the strategies are listed anew).
  void RemoveStrategies();
  void Clear() {
    nodes_.clear();
    byId_.clear();
  }

  std::size_t size() const { return nodes_.size(); }
  const std::vector<std::unique_ptr<FolderNodeData>>& Nodes() const { return nodes_; }

 private:
  void EraseWhere(const std::function<bool(const FolderNodeData&)>& test);
  // The nodes of `kind` below the node of that id, by the parent ids.
  std::unordered_set<const FolderNodeData*> Below(FolderNodeKind kind, std::int32_t id) const;
  void Index(FolderNodeData* node);

  std::vector<std::unique_ptr<FolderNodeData>> nodes_;
  // The first folder or virtual node of each id.
  std::unordered_map<std::int32_t, FolderNodeData*> byId_;
};
