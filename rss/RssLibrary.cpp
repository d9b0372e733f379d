// The entry points of the feed engine library: the class objects of
// RssManager and OPML, and the register and unregister switches, which
// write and remove their entries in the class registration file.

#include "Platform/ClassFactory.h"
#include "Platform/ClassRegistry.h"
#include "rss/OPML.h"
#include "rss/RssLib.h"
#include "rss/RssManager.h"

namespace {

ClassEntry Entry(const CLSID& clsid, const char* name, const char* progId, const char* versionIndependentProgId,
                 const char* threadingModel)
{
    ClassEntry entry;
    entry.clsid = clsid;
    entry.name = name;
    entry.progId = progId;
    entry.versionIndependentProgId = versionIndependentProgId;
    // The address of a function in this library leads to the library's own path, not that of the
    // program that loaded it.
    entry.inprocServer = ModulePathOf(reinterpret_cast<const void*>(&Entry));
    entry.threadingModel = threadingModel;
    return entry;
}

} // namespace

// Builds a new class factory for each request. The temporary pointer lets go at the end of the
// statement, so the reference from QueryInterface is what keeps the factory alive.
COM_SERVER_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid == RssLib::CLSID_RssManager)
        return MakeComObject<CClassFactory<CRssManager>>()->QueryInterface(iid, object);
    if (clsid == RssLib::CLSID_OPML)
        return MakeComObject<CClassFactory<COPML>>()->QueryInterface(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// OPML is registered after RssManager has succeeded; the first failure is the result.
COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    HRESULT hr = RegisterClassEntry(Entry(RssLib::CLSID_RssManager, "RssManager Class", RssLib::kRssManagerProgId,
                                          RssLib::kRssManagerVersionIndependentProgId, "Both"));
    if (SUCCEEDED(hr))
        hr = RegisterClassEntry(Entry(RssLib::CLSID_OPML, "OPML Class", RssLib::kOpmlProgId,
                                      RssLib::kOpmlVersionIndependentProgId, "Apartment"));
    return hr;
}

// Both entries are tried even if the first fails, so a failed RssManager removal still lets OPML
// go, and the earlier failure is the one returned.
COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    const HRESULT manager = UnregisterClassEntry(RssLib::CLSID_RssManager);
    const HRESULT opml = UnregisterClassEntry(RssLib::CLSID_OPML);
    return FAILED(manager) ? manager : opml;
}
