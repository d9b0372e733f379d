// The SQL layer's creatable classes join the class registry when the engine
// library is loaded, so callers create them by CLSID or ProgID.

#include "FolIO/SqlCommand.h"
#include "FolIO/SqlDatabase.h"
#include "Platform/ClassRegistry.h"

namespace {

const bool kSqlClassesRegistered = [] {
    CClassRegistry& registry = CClassRegistry::Instance();
    registry.RegisterCreatableClass<SqlDatabase>(CLSID_Database, {"FolIO.Database"});
    registry.RegisterCreatableClass<SqlCommand>(CLSID_ECommand, {"FolIO.ECommand"});
    return true;
}();

} // namespace
