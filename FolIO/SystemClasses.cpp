// Makes the system part of the engine creatable by class id when the library
// is loaded.

#include "FolIO/SharedSettings.h"
#include "FolIO/SysTable.h"
#include "FolIO/Templates.h"
#include "Platform/ClassRegistry.h"

namespace {

const bool registered = [] {
    auto& registry = CClassRegistry::Instance();
    registry.RegisterCreatableClass<FolIO::SysTable>(CLSID_SysTable, {"FolIO.SysTable"});
    registry.RegisterCreatableClass<FolIO::Templates>(CLSID_Templates, {"FolIO.Templates"});
    registry.RegisterCreatableClass<FolIO::SharedSettings>(CLSID_SharedSettings, {"FolIO.SharedSettings"});
    return true;
}();

} // namespace
