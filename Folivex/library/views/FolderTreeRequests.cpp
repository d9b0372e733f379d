/*
 * Turns folder-tree nodes into what other parts ask for: record collections, the path-and-ids text
 * and nested folder elements. Folders and virtual nodes run through parallel functions, and the
 * FolderNodeData passed in decides which of the two is taken. The subtree walks write a node
 * before its children and hand the growing path or the new element down to them. No state is kept
 * between calls. Failing engine calls travel up as exceptions; AnswerRecordsetRequest swallows
 * them, while callers of the other functions have to catch them.
 */
#include "Folivex/library/views/FolderTreeRequests.h"

#include "Folivex/library/folders/FolderChildren.h"

#include "Platform/ComError.h"

#include <exception>
#include <vector>

using namespace FolderChildren;

namespace {

// The whole database's records leave out the recycle bin and the
// favourites, whose records all lie in other folders as well.
constexpr std::int32_t kWholeDatabaseKind = 1;
constexpr std::int32_t kSelectedNodeKind = 8;

// A null collection gives an empty list instead of an error, so such a node is still written, just
// without ids. A failing count or item call throws, and the ids gathered so far are lost.
std::vector<std::int32_t> RecordIds(ILIRecordCollection* records) {
  std::vector<std::int32_t> ids;
  if (!records) return ids;
  std::int32_t count = 0;
  ThrowIfFailed(records->GetCount(&count), ILIRecordCollection::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t id = 0;
    ThrowIfFailed(records->GetItemId(i, &id), ILIRecordCollection::kIID);
    ids.push_back(id);
  }
  return ids;
}

std::vector<std::int32_t> OwnRecordIds(ILIFolder* folder) {
  CComPtr<ILIRecordCollection> records;
  // The subtree walks visit subfolders themselves. The 0 here, against the -1 in NodeRecords,
  // keeps the subfolders' records from being listed a second time under their parent.
  ThrowIfFailed(folder->GetRecords("", 0, &records), ILIFolder::kIID);
  return RecordIds(records.Get());
}

std::vector<std::int32_t> OwnRecordIds(ILISpecialFolder* node) {
  CComPtr<ILIRecordCollection> records;
  ThrowIfFailed(node->GetRecords(&records), ILISpecialFolder::kIID);
  return RecordIds(records.Get());
}

// Puts commas between the ids and none at the end: 3, 5 and 9 give "3,5,9", and an empty list
// gives an empty string.
std::string JoinIds(const std::vector<std::int32_t>& ids) {
  std::string text;
  for (const std::int32_t id : ids) {
    if (!text.empty()) text += ',';
    // Ids are written as unsigned numbers, so an id of -1 would appear as 4294967295 and no minus
    // sign enters the text.
    text += std::to_string(static_cast<std::uint32_t>(id));
  }
  return text;
}

// A node without records still gets its entry, such as "\A:;", so the folder itself is not lost.
// The counter adds up listed ids, not distinct records: one record filed in two folders counts
// twice.
void AppendEntry(const std::string& path, const std::vector<std::int32_t>& ids, std::string& text, int& counter) {
  text += path + ":" + JoinIds(ids) + ";";
  counter += static_cast<int>(ids.size());
}

std::string FolderName(ILIFolder* folder) {
  std::string name;
  ThrowIfFailed(folder->GetName(&name), ILIFolder::kIID);
  return name;
}

std::string NodeName(ILISpecialFolder* node) {
  std::string name;
  ThrowIfFailed(node->GetName(&name), ILISpecialFolder::kIID);
  return name;
}

std::int32_t FolderId(ILIFolder* folder) {
  std::int32_t id = 0;
  ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
  return id;
}

// Collects the ids of the root's direct children, drops the two special folders and queries the
// rest in one call, for example with "5,9". A missing root throws.
CComPtr<ILIRecordCollection> WholeDatabaseRecords(IUserTable* database, const FolderNodeData* root) {
  if (!root || !root->IsFolder()) ThrowIfFailed(E_POINTER, "no root folder");
  std::vector<std::int32_t> folders;
  for (const auto& child : ChildFolders(root->folder.Get())) {
    const std::int32_t id = FolderId(child.Get());
    if (id != kRecycleBinFolder && id != kFavouritesFolder) folders.push_back(id);
  }
  CComPtr<ILIRecordCollection> records;
  // With no child left the id list would be an empty string, so the root is asked directly. The
  // database pointer is not needed on this path and is therefore tested only on the other one.
  if (folders.empty()) {
    ThrowIfFailed(root->folder->GetRecords("", -1, &records), ILIFolder::kIID);
  } else {
    if (!database) ThrowIfFailed(E_POINTER, "no database");
    ThrowIfFailed(database->QueryRecords(JoinIds(folders), "", -1, &records), IUserTable::kIID);
  }
  return records;
}

// A node that is neither virtual nor a folder writes nothing.
void WriteNodeXml(const FolderNodeData& node, CDomNode parent, bool withFavourites) {
  if (node.IsSpecial())
    WriteSpecialNodeXml(node.special.Get(), parent);
  else if (node.IsFolder())
    WriteFolderXml(node.folder.Get(), parent, withFavourites);
}

// For the kinds the list answers: the selected node as one element.
void WriteSelectedElement(const FolderNodeData* node, CDomNode parent) {
  if (!parent) return;
  CDomNode element = parent.AppendElement("folder");
  // The element is appended before the node is tested, so a request without a selection still
  // receives one folder element, without attributes.
  if (!node) return;
  if (node->IsSpecial()) {
    element.SetAttributeString("name", NodeName(node->special.Get()));
  } else if (node->IsFolder()) {
    std::string remark;
    ThrowIfFailed(node->folder->GetRemark(&remark), ILIFolder::kIID);
    element.SetAttributeString("name", FolderName(node->folder.Get()));
    element.SetAttributeString("remark", remark);
  }
}

}  // namespace

std::string RalPathName(ILIFolder* folder) {
  std::string name = FolderName(folder);
  // A name an older file holds may carry the path's own separators: the
  // path would read back as other folders, so it is not written at all.
  if (name.find_first_of(";\\") != std::string::npos)
    throw CComError(E_INVALIDARG, "目录名“" + name + "”含有“;”或“\\”，导出的文件不能记下它的目录。");
  return name;
}

// From an empty prefix, a folder A without records and its child B with records 7 and 8 append
// "\A:;\A\B:7,8;" and add 2 to the counter. A name that RalPathName refuses throws in mid-walk and
// leaves the entries already appended in the text, so the text is usable only after a normal
// return.
void AppendFolderRecordPaths(const std::string& prefix, ILIFolder* folder, std::string& text, int& counter) {
  if (!folder) ThrowIfFailed(E_POINTER, "no folder");
  const std::string path = prefix + "\\" + RalPathName(folder);
  AppendEntry(path, OwnRecordIds(folder), text, counter);
  for (const auto& child : ChildFolders(folder)) AppendFolderRecordPaths(path, child.Get(), text, counter);
}

// Does the same walk for virtual nodes. A record that both a node and its child return is listed
// and counted at each of them.
void AppendSpecialRecordPaths(const std::string& prefix, ILISpecialFolder* node, std::string& text, int& counter) {
  if (!node) ThrowIfFailed(E_POINTER, "no virtual node");
  const std::string path = prefix + "\\" + NodeName(node);
  AppendEntry(path, OwnRecordIds(node), text, counter);
  for (const auto& child : ChildNodes(node)) AppendSpecialRecordPaths(path, child.Get(), text, counter);
}

std::optional<std::string> NodeInfoText(const FolderNodeData& node) {
  // An empty optional, not an empty string, lets the caller tell "no text for this kind" from a
  // text and leave its own string alone.
  if (node.kind == kStrategyNode) return std::nullopt;
  std::string text;
  int count = 0;
  if (node.kind == kSpecialNode)
    AppendSpecialRecordPaths("", node.special.Get(), text, count);
  else
    AppendFolderRecordPaths("", node.folder.Get(), text, count);
  // The total is known only after the walk, so it is put in front last: "Count=2;\A:;\A\B:7,8;".
  return "Count=" + std::to_string(count) + ";" + text;
}

// A node of another kind leaves the result null without an error, so callers have to test it. A
// node whose kind promises an object it does not hold throws.
CComPtr<ILIRecordCollection> NodeRecords(const FolderNodeData& node) {
  CComPtr<ILIRecordCollection> records;
  if (node.kind == kSpecialNode) {
    if (!node.special) ThrowIfFailed(E_POINTER, "no virtual node");
    ThrowIfFailed(node.special->GetRecords(&records), ILISpecialFolder::kIID);
  } else if (node.kind == kFolderNode) {
    if (!node.folder) ThrowIfFailed(E_POINTER, "no folder");
    ThrowIfFailed(node.folder->GetRecords("", -1, &records), ILIFolder::kIID);
  }
  return records;
}

void AnswerRecordsetRequest(RecordsetRequest& request, IUserTable* database, const FolderNodeData* root,
                            const FolderNodeData* selected) {
  try {
    if (request.wantsRecords) {
      // The records go into a local pointer first, so a throw leaves request.records as the caller
      // set it.
      CComPtr<ILIRecordCollection> records;
      if (request.sourceKind == kWholeDatabaseKind)
        records = WholeDatabaseRecords(database, root);
      else if (request.sourceKind == kSelectedNodeKind && selected)
        records = NodeRecords(*selected);
      // For these two kinds the field is overwritten even with null, as when nothing is selected.
      // For other kinds it keeps what the caller put there.
      if (request.sourceKind == kWholeDatabaseKind || request.sourceKind == kSelectedNodeKind)
        request.records = records;
    }
    // The records come first: when fetching them fails, the elements are not written either.
    if (request.wantsXml && request.xmlParent) {
      if (request.sourceKind == kWholeDatabaseKind) {
        if (root) WriteNodeXml(*root, request.xmlParent, false);
      } else if (request.sourceKind == kSelectedNodeKind) {
        if (selected) WriteNodeXml(*selected, request.xmlParent, true);
      } else {
        WriteSelectedElement(selected, request.xmlParent);
      }
    }
  } catch (const CComError&) {
  } catch (const std::exception&) {
  }
}

void WriteFolderXml(ILIFolder* folder, CDomNode parent, bool withFavourites) {
  if (!folder || !parent) return;
  const std::int32_t id = FolderId(folder);
  // The test stands before the recursion, so a folder left out takes its whole subtree with it.
  if (id == kRecycleBinFolder || (id == kFavouritesFolder && !withFavourites)) return;
  std::string remark;
  // The remark is read before the element is made, so a failure here adds nothing for this folder.
  // A failure further down leaves the elements written up to then in the document.
  ThrowIfFailed(folder->GetRemark(&remark), ILIFolder::kIID);
  CDomNode element = parent.AppendElement("folder");
  element.SetAttributeString("name", FolderName(folder));
  element.SetAttributeString("remark", remark);
  element.SetAttributeString("recordid", JoinIds(OwnRecordIds(folder)));
  for (const auto& child : ChildFolders(folder)) WriteFolderXml(child.Get(), element, withFavourites);
}

// Virtual nodes get a name and their ids but no remark attribute, so a reader has to accept
// elements without one.
void WriteSpecialNodeXml(ILISpecialFolder* node, CDomNode parent) {
  if (!node || !parent) return;
  CDomNode element = parent.AppendElement("folder");
  element.SetAttributeString("name", NodeName(node));
  element.SetAttributeString("recordid", JoinIds(OwnRecordIds(node)));
  for (const auto& child : ChildNodes(node)) WriteSpecialNodeXml(child.Get(), element);
}
