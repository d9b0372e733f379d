#pragma once
// Where an import may put records. Not into the root (the database itself,
// which holds no records of its own) unless the records name their
// folders, the favourites (which only link records that lie elsewhere), the
// recycle bin or anything inside it. Alert folders take imports: the alert
// service's tasks fill them.

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"

#include <cstdint>
#include <string>

namespace FolIO {

// Where an import goes when the caller chose no folder, and the records of
// an import into the root that name no folder: "我的题录".
inline constexpr std::int32_t kDefaultImportFolder = 2;

// Throws CComError E_INVALIDARG with the reason when `folder` may not be
// an import's target, or when it belongs to another database than
// `database` (null: any database). The root is a target only with
// `rootAllowed`: for a RAL file, whose records name their folders, it
// stands for the whole library (a restore of a whole library's backup).
void CheckImportTarget(ILIFolder* folder, IUserTable* database, bool rootAllowed = false);

// The full path of a database's file, for telling databases apart.
std::string DatabasePath(IUserTable* database);

} // namespace FolIO
