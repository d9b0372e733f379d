#pragma once
// What the folder tree answers when other parts of the program ask it for
// records and folder texts: the export engine's record-set provider, the
// export of the whole database or of one node, and the backup.
//
// The path-and-ids text lists a node and every node below it, depth first in
// the engine's order, as "path:id,id,...;" per node, where the path is the
// caller's prefix followed by "\" and the node's name for each level.

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Platform/ComPtr.h"

#include <cstdint>
#include <optional>
#include <string>

// The folder's name as one level of a RAL folder path; a name holding ";"
// or "\" (an older file's) throws CComError with the message for the user.
std::string RalPathName(ILIFolder* folder);
// Append the path-and-ids entries of a folder's or a virtual node's subtree
// to `text` and the number of ids to `counter`.
void AppendFolderRecordPaths(const std::string& prefix, ILIFolder* folder, std::string& text, int& counter);
void AppendSpecialRecordPaths(const std::string& prefix, ILISpecialFolder* node, std::string& text, int& counter);

// "Count=%d;" followed by the node's path-and-ids text from an empty prefix;
// nothing for a strategy.
std::optional<std::string> NodeInfoText(const FolderNodeData& node);
// The records a node stands for: a folder's with its subfolders, a virtual
// node's by its rule; null for a strategy.
CComPtr<ILIRecordCollection> NodeRecords(const FolderNodeData& node);

// Answers WM_GET_EXPORT_RECORDSET for the source kinds the tree owns: 1 the
// whole database (`root` is the root folder's node) and 8 the selected node;
// for the other kinds only the selected node's folder element. A failing
// engine call ends the answer: the request keeps what was filled before.
void AnswerRecordsetRequest(RecordsetRequest& request, IUserTable* database, const FolderNodeData* root,
                            const FolderNodeData* selected);

// The nested `folder` elements (attributes name, remark, recordid) of a
// folder's or a virtual node's subtree under `parent`. The recycle bin is
// never written; the favourites only when `withFavourites`.
void WriteFolderXml(ILIFolder* folder, CDomNode parent, bool withFavourites);
void WriteSpecialNodeXml(ILISpecialFolder* node, CDomNode parent);
