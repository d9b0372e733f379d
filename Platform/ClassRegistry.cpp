#include "Platform/ClassRegistry.h"

#include "Platform/AsciiCase.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace {

HRESULT Fail(HRESULT hr, const std::string& reason)
{
    SetErrorInfo(reason);
    return hr;
}

} // namespace

CClassRegistry& CClassRegistry::Instance()
{
    static CClassRegistry registry;
    return registry;
}

void CClassRegistry::RegisterClassObject(const CLSID& clsid, const CComPtr<IClassFactory>& factory,
                                         std::vector<std::string> progIds)
{
    std::lock_guard lock(mutex_);
    runTime_[clsid] = RunTimeClass{factory, std::move(progIds)};
}

void CClassRegistry::RevokeClassObject(const CLSID& clsid)
{
    CComPtr<IClassFactory> released;
    std::lock_guard lock(mutex_);
    if (auto it = runTime_.find(clsid); it != runTime_.end()) {
        // Released after the lock: a factory's destructor may call back.
        released = std::move(it->second.factory);
        runTime_.erase(it);
    }
}

HRESULT CClassRegistry::GetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;

    CComPtr<IClassFactory> factory;
    {
        std::lock_guard lock(mutex_);
        if (auto it = runTime_.find(clsid); it != runTime_.end())
            factory = it->second.factory;
    }
    if (factory)
        return factory->QueryInterface(iid, object);

    const auto entry = FindClassEntry(clsid);
    if (!entry || entry->inprocServer.empty())
        return REGDB_E_CLASSNOTREG;

    std::string error;
    void* library = LoadLibrary(entry->inprocServer, error);
    if (!library)
        return Fail(CO_E_DLLNOTFOUND, error);
    const auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(library, "DllGetClassObject"));
    if (!getClassObject)
        return Fail(CO_E_ERRORINDLL, "the component library " + entry->inprocServer + " has no DllGetClassObject");
    return getClassObject(clsid, iid, object);
}

HRESULT CClassRegistry::CreateInstance(const CLSID& clsid, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    CComPtr<IClassFactory> factory;
    const HRESULT hr = GetClassObject(clsid, IClassFactory::kIID, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(nullptr, iid, object);
}

HRESULT CClassRegistry::CreateInstance(std::string_view name, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    CLSID clsid;
    if (const auto parsed = TryParseGuid(name)) {
        clsid = *parsed;
    } else if (FAILED(CLSIDFromProgID(name, clsid))) {
        return REGDB_E_CLASSNOTREG;
    }
    return CreateInstance(clsid, iid, object);
}

HRESULT CClassRegistry::CLSIDFromProgID(std::string_view progId, CLSID& clsid)
{
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, registered] : runTime_)
            for (const auto& name : registered.progIds)
                if (EqualsNoCase(name, progId)) {
                    clsid = id;
                    return S_OK;
                }
    }
    if (const auto entry = FindClassEntryByProgId(progId)) {
        clsid = entry->clsid;
        return S_OK;
    }
    return CO_E_CLASSSTRING;
}

HRESULT CClassRegistry::RegisterServerLibrary(const std::string& libraryPath)
{
    return CallServerEntry(libraryPath, "DllRegisterServer");
}

HRESULT CClassRegistry::UnregisterServerLibrary(const std::string& libraryPath)
{
    return CallServerEntry(libraryPath, "DllUnregisterServer");
}

HRESULT CClassRegistry::CallServerEntry(const std::string& libraryPath, const char* entryName)
{
    std::string error;
    void* library = LoadLibrary(libraryPath, error);
    if (!library)
        return Fail(CO_E_DLLNOTFOUND, error);
    const auto entry = reinterpret_cast<DllRegisterServerFunction>(::dlsym(library, entryName));
    if (!entry)
        return Fail(CO_E_ERRORINDLL, "the component library " + libraryPath + " has no " + entryName);
    return entry();
}

void* CClassRegistry::LoadLibrary(const std::string& path, std::string& error)
{
    // Only full paths: a bare name would be searched for along the loader's
    // path, and a registration must not pick up whatever library is found.
    if (!std::filesystem::path(path).is_absolute()) {
        error = "the component library path is not a full path: " + path;
        return nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        if (auto it = libraries_.find(path); it != libraries_.end())
            return it->second;
    }
    // Opened without the lock: a library's start-up code may register its
    // classes here. Opening one twice only counts it twice.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        error = "cannot load the component library " + path + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    libraries_.emplace(path, library);
    return library;
}

std::string ModulePathOf(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : path.string();
}
