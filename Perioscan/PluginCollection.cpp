/*
 * Hands out plug-ins by count and zero-based index over COM, with one mutex held around each
 * access to the list.
 */
#include "Perioscan/PluginCollection.h"

namespace Perioscan {

void PluginCollection::Append(IPlugin* plugin)
{
    std::lock_guard lock(mutex_);
    plugins_.emplace_back(plugin);
}

std::int32_t PluginCollection::Count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(plugins_.size());
}

HRESULT PluginCollection::get_Count(std::int32_t* count)
{
    // Count takes the lock itself; holding the non-recursive mutex here as well would deadlock.
    if (!count)
        return E_POINTER;
    *count = Count();
    return S_OK;
}

HRESULT PluginCollection::get_Item(std::int32_t index, IPlugin** plugin)
{
    if (!plugin)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    // An empty collection refuses any index.
    if (index < 0 || static_cast<std::size_t>(index) >= plugins_.size())
        return E_INVALIDARG;
    return plugins_[static_cast<std::size_t>(index)].CopyTo(plugin);
}

HRESULT PluginCollection::QueryOtherInterface(const IID& iid, void** object)
{
    if (iid != IDispatch::kIID)
        return E_NOINTERFACE;
    *object = static_cast<IPluginCollection*>(this);
    // The caller receives its own reference and must release it.
    AddRef();
    return S_OK;
}

} // namespace Perioscan
