// The entry points of the WordBridge64 library: its class object and its
// registration. Registering writes the class entry with both ProgIDs and the
// add-in file through which a host finds the add-in:
// $XDG_DATA_HOME/folivex/wordaddins/WordBridge64.WordAddin64.ini.

#include "Platform/ClassFactory.h"
#include "Platform/ClassRegistry.h"
#include "x64Adaptor/WordAddin64.h"
#include "x64Adaptor/WordAddinFile.h"



COM_SERVER_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != WordBridge::CLSID_WordAddin64)
        return CLASS_E_CLASSNOTAVAILABLE;
    return MakeComObject<CClassFactory<CWordAddin64>>()->QueryInterface(iid, object);
}

COM_SERVER_EXPORT HRESULT DllCanUnloadNow() { return CWordAddin64::LiveObjects() == 0 ? S_OK : S_FALSE; }

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    ClassEntry entry;
    entry.clsid = WordBridge::CLSID_WordAddin64;
    entry.name = "WordAddin64 Class";
    entry.progId = WordBridge::kWordAddin64ProgId;
    entry.versionIndependentProgId = WordBridge::kWordAddin64IndependentProgId;
    entry.inprocServer = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    entry.threadingModel = "Apartment";
    const HRESULT hr = RegisterClassEntry(entry);
    if (FAILED(hr))
        return hr;
    return WriteWordAddinFile();
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    const HRESULT hr = UnregisterClassEntry(WordBridge::CLSID_WordAddin64);
    const HRESULT removed = RemoveWordAddinFile();
    return FAILED(hr) ? hr : removed;
}

COM_SERVER_EXPORT HRESULT DllInstall(bool install, const char*)
{
    return install ? DllRegisterServer() : DllUnregisterServer();
}
