// CitManager joins the class registry when the engine library is loaded, so
// the program creates it by CLSID.

#include "FolIO/citation/CitManager.h"
#include "Platform/ClassRegistry.h"

namespace {

const bool kCitationClassesRegistered = [] {
    CClassRegistry::Instance().RegisterCreatableClass<FolIO::CitManager>(CLSID_CitManager, {"FolIO.CitManager"});
    return true;
}();

} // namespace
