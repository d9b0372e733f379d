// The two auto-update task kinds' plug-ins for the start-up tests, built as
// "UpdateTaskPlugins.ipm": they search nothing; their saved policy names the
// plug-in, so a test sees which kind made an AutoUpdate row.

#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginCollection.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Platform/ComObject.h"

#include <string>
#include <vector>

namespace {

// Both task kinds are instances of this one class and differ only in id and name. The search and
// selection methods report success without producing anything, so a caller can go through its
// normal steps with no result.
class Plugin final : public CComObjectRoot<IImportPlugin> {
public:
    Plugin(const char* id, const char* name) : id_(id), name_(name) {}

    HRESULT get_Name(std::string* name) override
    {
        *name = name_;
        return S_OK;
    }
    // The constructor must be given well-formed GUID text, because the parsed value is
    // dereferenced directly.
    HRESULT get_ID(GUID* id) override
    {
        *id = *TryParseGuid(id_);
        return S_OK;
    }
    HRESULT get_Description(std::string* description) override { return get_Name(description); }
    HRESULT SetPath(std::int32_t, const char*) override { return S_OK; }
    HRESULT GetFlag1(VARIANT_BOOL* flag) override { return Answer(flag); }
    HRESULT NotImplemented1(const Variant&, const Variant&, const Variant&, const Variant&) override { return E_NOTIMPL; }
    HRESULT GetFlag2(VARIANT_BOOL* flag) override { return Answer(flag); }
    HRESULT NotImplemented2(const Variant&, const Variant&) override { return E_NOTIMPL; }
    HRESULT GetFlag3(VARIANT_BOOL* flag) override { return Answer(flag); }
    HRESULT GetFlag4(VARIANT_BOOL* flag) override { return Answer(flag); }
    HRESULT NotImplemented3(const Variant&) override { return E_NOTIMPL; }
    HRESULT get_TypeID(std::int32_t, GUID*) override { return E_NOTIMPL; }
    HRESULT GetFlag5(VARIANT_BOOL* flag) override { return Answer(flag); }
    HRESULT LoadPolicy(IStream*, IPluginTask*) override { return S_OK; }
    HRESULT SavePolicy(IStream* stream, IPluginTask*) override
    {
        // Gives "policy alert" or "policy gather", the texts that Rows() in UpdateTasksTest.cpp
        // searches for; rename a plug-in and that query has to follow. The bytes go out without a
        // terminating zero, and a failed write is passed on to the caller.
        const std::string policy = "policy " + name_;
        return stream->Write(policy.data(), static_cast<ULONG>(policy.size()), nullptr);
    }
    HRESULT SearchWithSetting(IPluginTask*, std::int32_t) override { return S_OK; }
    HRESULT Accept(const Variant&, const Variant&, const Variant&, const Variant&, const Variant&, const Variant&,
                   const Variant&) override
    {
        return S_OK;
    }
    // Success with a null recordset means that nothing was selected, so callers have to test the
    // pointer as well as the result.
    HRESULT GetSelectedRecordset(IPluginTask*, std::int32_t, IIORecordset** records) override
    {
        *records = nullptr;
        return S_OK;
    }
    HRESULT QueryObject(const Variant&, const Variant&, const Variant&, IUnknown** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }

protected:
    // IPlugin is the base through which the collection holds these objects, and it is answered
    // here. The added reference belongs to the caller, who has to release it.
    HRESULT QueryOtherInterface(const IID& iid, void** object) override
    {
        if (iid != IPlugin::kIID)
            return E_NOINTERFACE;
        *object = static_cast<IPlugin*>(this);
        AddRef();
        return S_OK;
    }

private:
    static HRESULT Answer(VARIANT_BOOL* flag)
    {
        *flag = VARIANT_FALSE;
        return S_OK;
    }

    std::string id_;
    std::string name_;
};

class Collection final : public CComObjectRoot<IPluginCollection> {
public:
    // These pointers keep the plug-ins alive for at least as long as the collection exists.
    std::vector<CComPtr<IPlugin>> plugins;

    HRESULT get_Count(std::int32_t* count) override
    {
        *count = static_cast<std::int32_t>(plugins.size());
        return S_OK;
    }
    // Indexes start at zero: with the two plug-ins added below, 0 and 1 are valid and 2 gives
    // E_INVALIDARG.
    HRESULT get_Item(std::int32_t index, IPlugin** plugin) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= plugins.size())
            return E_INVALIDARG;
        return plugins[static_cast<std::size_t>(index)].CopyTo(plugin);
    }
};

} // namespace

PLUGIN_EXPORT int GetPlugins(IPluginCollection** out)
{
    // Detach, further down, gives up this pointer's reference without releasing it, so the
    // collection survives the return and the caller owns that reference.
    auto collection = MakeComObject<Collection>();
    collection->plugins.emplace_back(MakeComObject<Plugin>("{C5996F0F-CE99-4902-B82B-1D30A1797FA1}", "alert"));
    collection->plugins.emplace_back(MakeComObject<Plugin>("{44FD7DC7-181A-455c-8EB1-B38612B22AD0}", "gather"));
    *out = collection.Detach();
    return 0;
}
