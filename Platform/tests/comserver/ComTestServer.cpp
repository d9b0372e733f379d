// A tiny in-process server, loaded by the class registry tests with dlopen.

#include "Platform/tests/comserver/ITestGreeter.h"

#include "Platform/ClassRegistry.h"
#include "Platform/ComObject.h"

namespace {

class CTestGreeter final : public CComObjectRoot<ITestGreeter> {
public:
    HRESULT Greet(const std::string& name, std::string* greeting) override
    {
        // The text is written only on the way to S_OK; a null pointer is answered before anything
        // is touched.
        if (!greeting)
            return E_POINTER;
        *greeting = "Hello, " + name;
        return S_OK;
    }
};

} // namespace

COM_SERVER_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The caller's pointer is already null here, so a request for any other class leaves no stale
    // value behind.
    if (clsid != CLSID_TestGreeter)
        return CLASS_E_CLASSNOTAVAILABLE;
    // An interface the factory does not offer is refused by QueryInterface itself, whose result is
    // passed on unchanged.
    return MakeComObject<CClassFactory<CTestGreeter>>()->QueryInterface(iid, object);
}

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    ClassEntry entry;
    entry.clsid = CLSID_TestGreeter;
    entry.name = "TestGreeter Class";
    entry.progId = kTestGreeterProgId;
    entry.versionIndependentProgId = kTestGreeterVersionIndependentProgId;
    // The function's address lies in this library, so the path found is the library's and not that
    // of the program that loaded it.
    entry.inprocServer = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    entry.threadingModel = "Both";
    return RegisterClassEntry(entry);
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    return UnregisterClassEntry(CLSID_TestGreeter);
}
