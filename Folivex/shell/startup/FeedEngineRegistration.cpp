#include "Folivex/shell/startup/FeedEngineRegistration.h"

#include <system_error>

#include "Platform/ClassRegistrationFile.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "rss/RssLib.h"

namespace {

std::filesystem::path LibraryPath(const std::filesystem::path& programFolder)
{
    return programFolder / kFeedEngineLibrary;
}

bool IsInstalled(const std::filesystem::path& library)
{
    std::error_code error;
    return std::filesystem::is_regular_file(library, error);
}

} // namespace

bool RegisterFeedEngine(const std::filesystem::path& programFolder, bool unregister)
{
    const std::filesystem::path library = LibraryPath(programFolder);
    if (!IsInstalled(library))
        return false;
    CClassRegistry& registry = CClassRegistry::Instance();
    const HRESULT hr =
        unregister ? registry.UnregisterServerLibrary(library.string()) : registry.RegisterServerLibrary(library.string());
    return SUCCEEDED(hr);
}

bool RegisterFeedEngineIfMissing(const std::filesystem::path& programFolder)
{
    // An entry whose library is gone (a program folder moved or deleted)
    // serves nothing: it counts as unknown.
    if (const auto entry = FindClassEntry(RssLib::CLSID_RssManager); entry && IsInstalled(entry->inprocServer))
        return false;
    CComPtr<IClassFactory> served;
    if (SUCCEEDED(CClassRegistry::Instance().GetClassObject(RssLib::CLSID_RssManager, IClassFactory::kIID,
                                                            reinterpret_cast<void**>(&served))))
        return false;
    TakeErrorInfo();
    if (!RegisterFeedEngine(programFolder, false)) {
        TakeErrorInfo();
        return false;
    }
    return true;
}
