/*
 * Makes the nodes behind the folder tree from engine objects, answers how each one looks and what
 * may be done with it, and keeps them in one owning list. Ids and parent ids are read once, when a
 * node is made, and most later answers come from these stored values; captions and the last test
 * for label editing still ask the engine. The list pairs its owning vector with an index by id.
 * Selective removals first work out which nodes go, then pass through EraseWhere, which rebuilds
 * that index.
 */
#include "Folivex/library/views/FolderNodes.h"

#include "Platform/ComError.h"

#include <algorithm>

namespace {

constexpr std::int32_t kFolder2 = 2;
constexpr std::int32_t kFolder3 = 3;
constexpr std::int32_t kFolder4 = 4;
// The strategy root is what a selected strategy remembers: a strategy has no
// id of its own.
constexpr std::int32_t kStrategyRemembered = 2;

// Counts characters, not bytes: the tooltip's limit is in characters.
std::size_t CharacterCount(const std::string& text) {
  // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so leaving them out
  // counts characters: "全文" is six bytes but counts as 2.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The cut falls at the first byte of the character after the last one kept, so no character is
    // split. For "a全b" and a count of 2, the third character starts at byte 4 and the first four
    // bytes are returned. A text with no more than `count` characters runs through the loop and
    // comes back whole.
    if (seen++ == count) return text.substr(0, i);
  }
  return text;
}

}  // namespace

bool IsAlertFolderId(std::int32_t id) { return id >= kFirstAlertFolder && id <= kLastAlertFolder; }

bool IsFolderBelow(ILIFolder* folder, std::int32_t ancestorId) {
  VARIANT_BOOL below = VARIANT_FALSE;
  ThrowIfFailed(folder->IsChildOf(Variant(static_cast<std::uint32_t>(ancestorId)), &below), ILIFolder::kIID);
  // VARIANT_TRUE is -1, so the answer is compared with VARIANT_FALSE and not with 1.
  return below != VARIANT_FALSE;
}

std::unique_ptr<FolderNodeData> MakeFolderNode(CComPtr<ILIFolder> folder, const CFolderNodeList* known) {
  if (!folder) ThrowIfFailed(E_POINTER, "no folder");
  auto node = std::make_unique<FolderNodeData>();
  node->kind = kFolderNode;
  ThrowIfFailed(folder->GetId(&node->id), ILIFolder::kIID);
  CComPtr<ILIFolder> parent;
  ThrowIfFailed(folder->GetParent(&parent), ILIFolder::kIID);
  // The root has no parent and keeps parentId 0, which is how the caption and picture functions
  // recognise it.
  if (parent) ThrowIfFailed(parent->GetId(&node->parentId), ILIFolder::kIID);
  node->alert = IsAlertFolderId(node->id);
  const FolderNodeData* parentNode = known && node->parentId != 0 ? known->FindNodeData(node->parentId) : nullptr;
  // The shortcut works only if the parent was added to `known` before its children. IsFolder is
  // tested because the same index also holds virtual nodes. Without a usable parent node the
  // engine is asked once for each alert folder until one matches, and not at all when the folder
  // is itself an alert folder.
  if (parentNode && parentNode->IsFolder())
    node->alert = node->alert || parentNode->alert;
  else
    for (std::int32_t alert = kFirstAlertFolder; !node->alert && alert <= kLastAlertFolder; ++alert)
      node->alert = IsFolderBelow(folder.Get(), alert);
  // Moved last, because the alert test above still needs the folder and the move leaves `folder`
  // empty.
  node->folder = std::move(folder);
  return node;
}

std::unique_ptr<FolderNodeData> MakeSpecialNode(CComPtr<ILISpecialFolder> special) {
  if (!special) ThrowIfFailed(E_POINTER, "no virtual node");
  auto node = std::make_unique<FolderNodeData>();
  node->kind = kSpecialNode;
  ThrowIfFailed(special->GetCode(&node->id), ILISpecialFolder::kIID);
  // The two top groups are put under the root folder without asking the engine for a parent. Other
  // nodes take their parent's code, or stay at 0 when they have none.
  if (node->id == kSpecialGroupNode || node->id == kStrategyGroupNode) {
    node->parentId = kRootFolder;
  } else {
    CComPtr<ILISpecialFolder> parent;
    ThrowIfFailed(special->GetParent(&parent), ILISpecialFolder::kIID);
    if (parent) ThrowIfFailed(parent->GetCode(&node->parentId), ILISpecialFolder::kIID);
  }
  node->special = std::move(special);
  return node;
}

// A strategy, or a node whose object is missing, matches neither branch and gets an empty caption.
std::string NodeCaption(const FolderNodeData& node) {
  std::string caption;
  if (node.IsSpecial()) {
    ThrowIfFailed(node.special->GetName(&caption), ILISpecialFolder::kIID);
  } else if (node.IsFolder()) {
    if (node.parentId == 0) {
      CComPtr<IUserTable> database;
      ThrowIfFailed(node.folder->GetDatabase(&database), ILIFolder::kIID);
      ThrowIfFailed(database->GetName(&caption), IUserTable::kIID);
    } else {
      ThrowIfFailed(node.folder->GetName(&caption), ILIFolder::kIID);
    }
  }
  return caption;
}

// The kind is tested before the ids, because virtual-node codes share the folders' number space
// and a virtual node may also have parentId 0. Fixed folder ids come before the alert mark, which
// therefore only chooses the picture of the remaining folders.
int NodeImage(const FolderNodeData& node) {
  if (node.kind == kStrategyNode) return kImageStrategy;
  if (node.kind == kSpecialNode) return node.id == kStrategyGroupNode ? kImageStrategy : kImageSpecial;
  if (node.parentId == 0) return kImageRoot;
  switch (node.id) {
    case kRecycleBinFolder:
      return kImageRecycleBin;
    case kFolder2:
      return kImageFolder2;
    case kFolder3:
      return kImageFolder3;
    case kFolder4:
      return kImageFolder4;
    case kFavouritesFolder:
      return kImageFavourites;
    default:
      if (IsAlertFolderId(node.id)) return kImageAlert;
      return node.alert ? kImageUnderAlert : kImageFolder;
  }
}

// Each pair is the selected picture, then the plain one. The plain one equals what NodeImage
// returns for the node, so losing the selection restores the picture it was inserted with; change
// both functions together.
std::optional<SelectionImages> NodeSelectionImages(const FolderNodeData& node) {
  switch (node.kind) {
    case kStrategyNode:
      return SelectionImages{kImageStrategy, kImageStrategy};
    case kSpecialNode:
      if (!node.special) return std::nullopt;
      return node.id == kStrategyGroupNode ? SelectionImages{kImageStrategy, kImageStrategy}
                                           : SelectionImages{kImageSpecial, kImageSpecial};
    case kFolderNode:
      break;
  }
  if (!node.folder || node.parentId == 0 || node.id == kRecycleBinFolder) return std::nullopt;
  switch (node.id) {
    case kFolder2:
      return SelectionImages{kImageFolder2Open, kImageFolder2};
    case kFolder3:
      return SelectionImages{kImageFolder3Open, kImageFolder3};
    case kFolder4:
      return SelectionImages{kImageFolder4Open, kImageFolder4};
    case kFavouritesFolder:
      return SelectionImages{kImageFavouritesOpen, kImageFavourites};
    default:
      if (IsAlertFolderId(node.id)) return SelectionImages{kImageAlertOpen, kImageAlert};
      return node.alert ? SelectionImages{kImageUnderAlertOpen, kImageUnderAlert}
                        : SelectionImages{kImageFolderOpen, kImageFolder};
  }
}

std::string GetQuerySql(IUserTable* database, std::int32_t code) {
  // The code is checked before the database, so a code outside the range gives an empty text even
  // when `database` is null.
  if (code < kLastSearchNode || code > kLastSpecialNode) return {};
  if (!database) ThrowIfFailed(E_POINTER, "no database");
  std::string text;
  // The column is the distance from the first code: 56 reads column 0 and 58 reads column 2.
  ThrowIfFailed(database->GetSysinfoText("LastSearch", code - kLastSearchNode, &text), IUserTable::kIID);
  return text;
}

std::optional<std::string> SpecialNodeTip(std::int32_t code, const std::string& querySql) {
  switch (code) {
    case kSpecialGroupNode:
      return std::nullopt;
    case kLastImportNode:
      return "最后一次导入的文献";
    case kModifiedNode:
      return "最近一周内修改过的文件";
    case kReadNode:
      return "最近一周内阅读过的文件";
    case kAutoUpdatedNode:
      return "最近一周内更新过的文件";
    case kStrategyGroupNode:
      return "单击右键自定义本地检索策略";
    case kLastSearchNode:
      return "最后一次检索的文献";
    default:
      break;
  }
  // An unknown code gives an empty tooltip text, which differs from the missing value returned for
  // the group node.
  if (code < kFirstSearchSlotNode || code > kLastSpecialNode) return std::string();
  // A text without the separator is shown whole.
  const std::size_t separator = querySql.find("___");
  // Skips the three underscores: "a___b" shows "b", and a text that ends with the separator shows
  // nothing.
  return separator == std::string::npos ? querySql : querySql.substr(separator + 3);
}

std::string FitTipText(const std::string& text) {
  // 79 characters pass unchanged; 80 become 76 plus three dots, which is 79 again.
  if (CharacterCount(text) <= 79) return text;
  return FirstCharacters(text, 76) + "...";
}

bool CanEditLabel(const FolderNodeData& node) {
  if (!node.IsFolder() || node.alert) return false;
  switch (node.id) {
    case kFolder2:
    case kFolder3:
    case kFolder4:
    case kFavouritesFolder:
    case kRecycleBinFolder:
      return false;
    default:
      // Asked last because it calls the engine, which can throw; the tests above need only stored
      // values.
      return !IsFolderBelow(node.folder.Get(), kRecycleBinFolder);
  }
}

ListShowRequest MakeNodeShowRequest(const FolderNodeData& node, std::int32_t selectRecord, bool force) {
  ListShowRequest request;
  request.kind = ListShowRequest::kNode;
  request.force = force ? 1 : 0;
  request.tab = 0;
  request.selectRecord = selectRecord;
  request.nodeCode = node.id;
  return request;
}

bool ListsRecordsImportedInto(const FolderNodeData& node, std::int32_t folderId) {
  if (node.IsSpecial()) return node.id == kLastImportNode || node.id == kModifiedNode;
  // With folderId 0 any folder node may hold the new records, so each one answers true. A strategy
  // node answers false.
  return node.IsFolder() && (folderId == 0 || node.id == folderId);
}

std::int32_t SelectionValue(const FolderNodeData& node) {
  return node.kind == kStrategyNode ? kStrategyRemembered : node.id;
}

bool ShowsSpecialNode(std::int32_t code, const tagFolderDisplay& display) {
  switch (code) {
    case kSpecialGroupNode:
      return display.Root;
    case kLastImportNode:
      return display.Import;
    case kModifiedNode:
      return display.Modify;
    case kReadNode:
      return display.Read;
    case kAutoUpdatedNode:
      return display.Update;
    case kStrategyGroupNode:
      return display.Search;
    default:
      return true;
  }
}

// The returned pointer stays valid while the list grows, because the vector moves its owning
// pointers and not the nodes. It ends when the node is removed.
FolderNodeData* CFolderNodeList::Add(std::unique_ptr<FolderNodeData> node) {
  nodes_.push_back(std::move(node));
  Index(nodes_.back().get());
  return nodes_.back().get();
}

void CFolderNodeList::Index(FolderNodeData* node) {
  // try_emplace leaves an existing entry alone, so of two nodes with the same id the earlier one
  // is found. The later one is still owned and listed.
  if (node->IsFolder() || node->IsSpecial()) byId_.try_emplace(node->id, node);
}

FolderNodeData* CFolderNodeList::FindNodeData(std::int32_t id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// Groups the nodes by parent id once, then walks down with a stack of ids still to visit. With
// folder 20 under 12 and 30 under 20, starting at 12 gives 20 and 30. The filter by kind matters:
// the top virtual nodes have the root folder as parent, and a search below the root would
// otherwise return them among the folders.
std::unordered_set<const FolderNodeData*> CFolderNodeList::Below(FolderNodeKind kind, std::int32_t id) const {
  std::unordered_multimap<std::int32_t, const FolderNodeData*> children;
  for (const auto& node : nodes_)
    if (node->kind == kind && (node->IsFolder() || node->IsSpecial())) children.emplace(node->parentId, node.get());
  std::unordered_set<const FolderNodeData*> below;
  std::vector<std::int32_t> pending{id};
  while (!pending.empty()) {
    const std::int32_t parent = pending.back();
    pending.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it)
      // A damaged file's loop of parents ends where it began.
      if (below.insert(it->second).second) pending.push_back(it->second->id);
  }
  return below;
}

void CFolderNodeList::RemoveNodeAndBelow(const FolderNodeData* removed) {
  if (!removed || !(removed->IsFolder() || removed->IsSpecial())) return;
  const std::unordered_set<const FolderNodeData*> below = Below(removed->kind, removed->id);
  // Below normally leaves out its starting node, so `removed` is matched by address here. It is
  // freed by this call, and the caller's pointer must not be used afterwards.
  EraseWhere([&](const FolderNodeData& node) { return &node == removed || below.contains(&node); });
}

void CFolderNodeList::RemoveFoldersBelow(std::int32_t folderId) {
  std::unordered_set<const FolderNodeData*> below = Below(kFolderNode, folderId);
  // In a loop of parents the starting folder turns up below itself; this keeps it in the list.
  // When the id is not found, erasing null changes nothing.
  below.erase(FindNodeData(folderId));
  EraseWhere([&](const FolderNodeData& node) { return below.contains(&node); });
}

void CFolderNodeList::RemoveAllBut(const FolderNodeData* kept) {
  // A null `kept` matches no node, so the list is emptied.
  EraseWhere([&](const FolderNodeData& node) { return &node != kept; });
}

void CFolderNodeList::EraseWhere(const std::function<bool(const FolderNodeData&)>& test) {
  // Every node is tested before anything is taken out, so a test that
  // throws leaves the list whole.
  std::vector<bool> erase;
  erase.reserve(nodes_.size());
  for (const auto& node : nodes_) erase.push_back(test(*node));
  std::size_t index = 0;
  // The flags match because the nodes are visited in list order, once each. `index` is captured by
  // reference, so copies of the predicate share one count.
  std::erase_if(nodes_, [&](const std::unique_ptr<FolderNodeData>&) { return erase[index++]; });
  // The index still points at freed nodes here, so it is built anew. Going through the list in
  // order lets a later duplicate take over an id whose first node was removed.
  byId_.clear();
  for (const auto& node : nodes_) Index(node.get());
}

void CFolderNodeList::RemoveStrategies() {
  EraseWhere([](const FolderNodeData& node) { return node.kind == kStrategyNode; });
}
