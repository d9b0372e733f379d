/*
 * Declares a reference-counted plug-in list that is filled through Append and read through the COM
 * methods, both under the same mutex.
 */
#pragma once
// The plug-ins one GetPlugins call hands to the engine.

#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginCollection.h"
#include "Platform/ComObject.h"

#include <mutex>
#include <vector>

namespace Perioscan {

class PluginCollection final : public CComObjectRoot<IPluginCollection> {
public:
    void Append(IPlugin* plugin);
    std::int32_t Count() const;

    HRESULT get_Count(std::int32_t* count) override;
    HRESULT get_Item(std::int32_t index, IPlugin** plugin) override;

protected:
    HRESULT QueryOtherInterface(const IID& iid, void** object) override;

private:
    // Mutable so that the const Count can lock it.
    mutable std::mutex mutex_;
    std::vector<CComPtr<IPlugin>> plugins_;
};

} // namespace Perioscan
