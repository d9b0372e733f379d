#pragma once
// CClassRegistry: creates component objects by CLSID or ProgID.
//
// A class is found, in this order, among
//   1. the class objects this process registered at run time
//      (RegisterClassObject), and
//   2. the registration file (ClassRegistrationFile.h): an entry with an
//      InprocServer names a shared library, which is opened with dlopen and
//      asked for the class object through its exported DllGetClassObject.
//      An entry with only a LocalServer names a program that serves the
//      class on the session bus; its clients start it and talk to it there,
//      so the registry never loads such an entry (REGDB_E_CLASSNOTREG).
// Libraries stay loaded for the life of the process, so no object can
// outlive its code.
//
// Failures are HRESULTs: REGDB_E_CLASSNOTREG for an unknown class,
// CO_E_DLLNOTFOUND when the library cannot be loaded, CO_E_ERRORINDLL when
// it lacks the entry point. A library failure also leaves the reason (the
// path and the loader's message) as the thread's error info, which
// ThrowIfFailed turns into the exception's description.
//
// An in-process server library exports, with C linkage:
//   HRESULT DllGetClassObject(const CLSID&, const IID&, void**);
//   HRESULT DllRegisterServer();    // writes its entries (RegisterClassEntry)
//   HRESULT DllUnregisterServer();  // removes them
// (COM_SERVER_EXPORT declares them) and finds its own path for the
// InprocServer value with ModulePathOf.

#include "Platform/ClassFactory.h"
#include "Platform/ClassRegistrationFile.h"
#include "Platform/ComBase.h"
#include "Platform/ComPtr.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#define COM_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

using DllGetClassObjectFunction = HRESULT (*)(const CLSID&, const IID&, void**);
using DllRegisterServerFunction = HRESULT (*)();

class CClassRegistry {
public:
    static CClassRegistry& Instance();

    // Serves `clsid` (and its ProgIDs) from `factory` in this process,
    // replacing an earlier run-time registration of it.
    void RegisterClassObject(const CLSID& clsid, const CComPtr<IClassFactory>& factory,
                             std::vector<std::string> progIds = {});
    template<class T>
    void RegisterCreatableClass(const CLSID& clsid, std::vector<std::string> progIds = {})
    {
        RegisterClassObject(clsid, MakeComObject<CClassFactory<T>>(), std::move(progIds));
    }
    void RevokeClassObject(const CLSID& clsid);

    HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object);
    HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** object);
    // `name` is a ProgID or a braced CLSID text.
    HRESULT CreateInstance(std::string_view name, const IID& iid, void** object);
    // CO_E_CLASSSTRING for an unknown ProgID.
    HRESULT CLSIDFromProgID(std::string_view progId, CLSID& clsid);

    // Opens a server library and runs its DllRegisterServer or
    // DllUnregisterServer (the register and unregister switches).
    HRESULT RegisterServerLibrary(const std::string& libraryPath);
    HRESULT UnregisterServerLibrary(const std::string& libraryPath);

private:
    CClassRegistry() = default;

    struct RunTimeClass {
        CComPtr<IClassFactory> factory;
        std::vector<std::string> progIds;
    };

    // The library's handle, opened once and kept; null with the reason in
    // `error`. Takes the lock itself.
    void* LoadLibrary(const std::string& path, std::string& error);
    HRESULT CallServerEntry(const std::string& libraryPath, const char* entryName);

    std::mutex mutex_;
    std::map<CLSID, RunTimeClass> runTime_;
    std::unordered_map<std::string, void*> libraries_;
};

template<class T>
HRESULT CreateInstance(const CLSID& clsid, T** object)
{
    return CClassRegistry::Instance().CreateInstance(clsid, IidOf<T>(), reinterpret_cast<void**>(object));
}

template<class T>
HRESULT CreateInstance(std::string_view name, T** object)
{
    return CClassRegistry::Instance().CreateInstance(name, IidOf<T>(), reinterpret_cast<void**>(object));
}

// The full path of the shared library or program that holds `address`
// (the address of any function or object in it).
std::string ModulePathOf(const void* address);
