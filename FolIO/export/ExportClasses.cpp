// ExportManage joins the class registry when the engine library is loaded,
// so the program creates it by CLSID.

#include "FolIO/export/ExportManage.h"
#include "Platform/ClassRegistry.h"

namespace {

const bool kExportClassesRegistered = [] {
    CClassRegistry::Instance().RegisterCreatableClass<FolIO::ExportManage>(CLSID_ExportManage,
                                                                           {"FolIO.ExportManage"});
    return true;
}();

} // namespace
