// The HTTP client's proxy source: the proxy settings of the shared settings
// object, registered when the library is loaded so that every download of
// the process reads the proxy the user chose.

#include "FolIO/EngineCall_p.h"
#include "FolIO/SharedSettings.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComObject.h"
#include "SRC/ProxySettings.h"

namespace FolIO {
namespace {

constexpr const char* kProxySource = "SharedSettings";

class SharedSettingsProxySource final : public CComObjectRoot<IProxySettingsSource> {
public:
    HRESULT ReadProxySettings(ProxySettings* settings) override
    {
        if (!settings)
            return E_POINTER;
        return EngineCall(kProxySource, [&] {
            CComPtr<ISharedProxySettings> proxy;
            ThrowIfFailed(MakeComObject<SharedSettings>()->GetProxySettings(&proxy), ISharedSettings::kIID);
            ProxySettings read;
            std::int32_t number = 0;
            ThrowIfFailed(proxy->GetType(&number), ISharedProxySettings::kIID);
            read.type = number;
            ThrowIfFailed(proxy->GetServer(&read.server), ISharedProxySettings::kIID);
            ThrowIfFailed(proxy->GetPort(&number), ISharedProxySettings::kIID);
            read.port = number;
            ThrowIfFailed(proxy->GetUserName(&read.userName), ISharedProxySettings::kIID);
            ThrowIfFailed(proxy->GetPassword(&read.password), ISharedProxySettings::kIID);
            *settings = std::move(read);
            return S_OK;
        });
    }
};

const bool registered = [] {
    CClassRegistry::Instance().RegisterCreatableClass<SharedSettingsProxySource>(CLSID_ProxySettingsSource,
                                                                                 {"FolIO.ProxySettingsSource"});
    return true;
}();

} // namespace
} // namespace FolIO
