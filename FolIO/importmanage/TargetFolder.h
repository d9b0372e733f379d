#pragma once
// Where an import may put records. Not into the root (the database itself,
// which holds no records of its own), the favourites (which only link
// records that lie elsewhere), the recycle bin or anything inside it.
// Alert folders take imports: the alert service's tasks fill them.

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"

#include <string>

namespace FolIO {

// Throws CComError E_INVALIDARG with the reason when `folder` may not be
// an import's target, or when it belongs to another database than
// `database` (null: any database).
void CheckImportTarget(ILIFolder* folder, IUserTable* database);

// The full path of a database's file, for telling databases apart.
std::string DatabasePath(IUserTable* database);

} // namespace FolIO
