// The object model's creatable class joins the class registry when the
// engine library is loaded, so callers create a database object by CLSID or
// ProgID.

#include "FolIO/UserTable.h"
#include "Platform/ClassRegistry.h"

namespace {

const bool kFolioClassesRegistered = [] {
    CClassRegistry::Instance().RegisterCreatableClass<CUserTable>(CLSID_UserTable, {"FolIO.UserTable"});
    return true;
}();

} // namespace
