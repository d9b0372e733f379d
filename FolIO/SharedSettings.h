#pragma once
// The shared settings object: named values, the main program's open
// database and the proxy settings, kept in the per-user file of
// SharedSettingsStore so that every process of the system sees the same.

#include "FolIO/ISharedSettings.h"
#include "Platform/ComObject.h"

#include <memory>

namespace FolIO {

class SharedSettingsStore;

class SharedSettings final : public CComObjectRoot<ISharedSettings> {
public:
    // The user's file (SharedSettingsStore::DefaultPath).
    SharedSettings();
    explicit SharedSettings(std::shared_ptr<SharedSettingsStore> store);

    HRESULT GetOpenDatabase(IUnknown** database) override;
    HRESULT GetFallbackDatabase(IUnknown** database) override;
    HRESULT GetProgramFolder(std::string* folder) override;
    HRESULT GetValue(const std::string& name, Variant* value) override;
    HRESULT SetValue(const std::string& name, const Variant& value) override;
    HRESULT GetProxySettings(ISharedProxySettings** proxy) override;
    HRESULT SetOpenDatabase(const std::string& path) override;

private:
    std::shared_ptr<SharedSettingsStore> store_;
};

} // namespace FolIO
