#pragma once
// Record collections of folders: the records of a set of folders (with or
// without the folders below them), narrowed by a caller's filter.

#include "FolIO/Collections.h"
#include "FolIO/FolderTree.h"

#include <string>

class CUserTable;

namespace FolIO {

// The records of `folders` (each with every folder below it when `flag` is
// not 0, the recycle bin left out unless the folder lies in it; no folders:
// every folder but the recycle bin) that the filter lets through, in LIID
// order. Throws E_INVALIDARG for a filter of another shape.
CComPtr<CLIRecordCollection> MakeRecordCollection(CUserTable* database, const Ids& folders, const std::string& filter,
                                                  std::int32_t flag);

// The records of those ids that exist, in the given order.
CComPtr<CLIRecordCollection> MakeRecordCollection(CUserTable* database, const Ids& liids);

} // namespace FolIO
