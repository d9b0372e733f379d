// A search plug-in for the import manager's tests, built as "TestPlugin.ipm".
// Its search finds three fixed records, made with its own record and record
// set classes, so the engine has to take them through the contract alone.
// Task values steer it: "__DefField_Title__" becomes the first record's
// title, "__DefField_All__" = "cancel" makes the search cancel its task.
// The saved strategy is the name of the task's search setting. A record
// update search (any "__Search_Type__") also writes the update's values it
// was given, with their types, into the first record's "Remark", so a test
// can see what a caller put into the task. Built a second time with
// TEST_PLUGIN_ID it answers to that id instead; with TEST_PLUGIN_ONLINE_SEARCH
// it also offers its search windows (TestOnlineSearch.h).

#include "FolIO/importmanage/testplugin/TestRecords.h"
#ifdef TEST_PLUGIN_ONLINE_SEARCH
#include "FolIO/importmanage/testplugin/TestOnlineSearch.h"
#endif
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginCollection.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/SelectedRecordset.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ComObject.h"

#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

constexpr GUID kJournalArticleType = GuidLiteral("{041D4F77-279E-4405-0002-4388361B9CFF}");

std::string TextValue(IPluginTask* task, std::string_view name)
{
    Variant value;
    task->GetValue(std::string(name), &value);
    return value.Type() == VT_BSTR ? value.StringValue() : std::string();
}

bool IsUpdate(IPluginTask* task)
{
    Variant type;
    task->GetValue(std::string(TaskValue::kSearchType), &type);
    return !type.IsEmpty();
}

// "name=type:value;" for each value of a record update that is set.
std::string UpdateValues(IPluginTask* task)
{
    std::string seen;
    for (const std::string_view name : {TaskValue::kSearchType, TaskValue::kPreviewForUpdate, TaskValue::kPdfUpdateId,
                                        TaskValue::kDefaultTitle, TaskValue::kDefaultMagazine,
                                        TaskValue::kDefaultPubYear}) {
        Variant value;
        task->GetValue(std::string(name), &value);
        if (value.IsEmpty())
            continue;
        const std::string text = value.Type() == VT_BSTR ? value.StringValue() : std::to_string(value.IntValue());
        seen += std::string(name) + "=" + std::to_string(value.Type()) + ":" + text + ";";
    }
    return seen;
}

class Plugin final : public CComObjectRoot<IImportPlugin> {
public:
    HRESULT get_Name(std::string* name) override
    {
        if (!name)
            return E_POINTER;
        *name = "测试检索插件";
        return S_OK;
    }
    HRESULT get_ID(GUID* id) override
    {
        if (!id)
            return E_POINTER;
        *id = kTestPluginId;
        return S_OK;
    }
    HRESULT get_Description(std::string* description) override { return get_Name(description); }
    HRESULT SetPath(std::int32_t flag, const char* folder) override
    {
        if (flag == 0 || !folder)
            return E_INVALIDARG;
        folder_ = folder;
        return S_OK;
    }
    HRESULT GetFlag1(VARIANT_BOOL* flag) override { return Answer(flag, VARIANT_TRUE); }
    HRESULT NotImplemented1(const Variant&, const Variant&, const Variant&, const Variant&) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetFlag2(VARIANT_BOOL* flag) override { return Answer(flag, VARIANT_FALSE); }
    HRESULT NotImplemented2(const Variant&, const Variant&) override { return E_NOTIMPL; }
    HRESULT GetFlag3(VARIANT_BOOL* flag) override { return Answer(flag, VARIANT_TRUE); }
    HRESULT GetFlag4(VARIANT_BOOL* flag) override { return Answer(flag, VARIANT_FALSE); }
    HRESULT NotImplemented3(const Variant&) override { return E_NOTIMPL; }
    HRESULT get_TypeID(std::int32_t, GUID* type) override
    {
        *type = kJournalArticleType;
        return S_OK;
    }
    HRESULT GetFlag5(VARIANT_BOOL* flag) override { return Answer(flag, VARIANT_TRUE); }

    HRESULT LoadPolicy(IStream* stream, IPluginTask* task) override
    {
        std::uint32_t size = 0;
        ULONG read = 0;
        if (FAILED(stream->Read(&size, sizeof size, &read)) || read != sizeof size)
            return E_FAIL;
        std::string name(size, '\0');
        if (FAILED(stream->Read(name.data(), size, &read)) || read != size)
            return E_FAIL;
        return task->SetSearchSetting(MakeComObject<Setting>(name).Get());
    }
    HRESULT SavePolicy(IStream* stream, IPluginTask* task) override
    {
        CComPtr<IUnknown> held;
        task->GetSearchSetting(&held);
        std::string name;
        if (const CComQIPtr<ISearchSetting> setting(held.Get()); setting)
            setting->get_Name(&name);
        const auto size = static_cast<std::uint32_t>(name.size());
        stream->Write(&size, sizeof size, nullptr);
        return stream->Write(name.data(), size, nullptr);
    }

    HRESULT SearchWithSetting(IPluginTask* task, std::int32_t limit) override
    {
        if (TextValue(task, TaskValue::kDefaultAll) == "cancel")
            task->Cancel();
        const auto found =
            FixedRecords(TextValue(task, TaskValue::kDefaultTitle), IsUpdate(task) ? Variant(UpdateValues(task)) : Variant());
        auto records = MakeComObject<Recordset>();
        for (const CComPtr<Record>& record : found)
            if (limit < 0 || records->Count() < limit)
                records->Add(record);
        return task->PutValue(std::string(TaskValue::kSelectedRecordset), Variant(CComPtr<IUnknown>(records.Get())));
    }

    HRESULT Accept(const Variant&, const Variant&, const Variant&, const Variant&, const Variant&, const Variant&,
                   const Variant&) override
    {
        return S_OK;
    }

    HRESULT GetSelectedRecordset(IPluginTask* task, std::int32_t, IIORecordset** records) override
    {
        return TakeSelectedRecordset(task, records, [] { return MakeComObject<Recordset>().Detach(); });
    }

    HRESULT QueryObject(const Variant&, const Variant&, const Variant&, IUnknown** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }

protected:
    HRESULT QueryOtherInterface(const IID& iid, void** object) override
    {
#ifdef TEST_PLUGIN_ONLINE_SEARCH
        if (iid == IOnlineSearchSupport::kIID)
            return QueryOnlineSearchSupport(object);
#endif
        if (iid != IPlugin::kIID)
            return E_NOINTERFACE;
        *object = static_cast<IPlugin*>(this);
        AddRef();
        return S_OK;
    }

private:
    static HRESULT Answer(VARIANT_BOOL* flag, VARIANT_BOOL value)
    {
        if (!flag)
            return E_POINTER;
        *flag = value;
        return S_OK;
    }

    std::string folder_;
};

class Collection final : public CComObjectRoot<IPluginCollection> {
public:
    void Append(IPlugin* plugin) { plugins_.emplace_back(plugin); }

    HRESULT get_Count(std::int32_t* count) override
    {
        if (!count)
            return E_POINTER;
        *count = static_cast<std::int32_t>(plugins_.size());
        return S_OK;
    }
    HRESULT get_Item(std::int32_t index, IPlugin** plugin) override
    {
        if (!plugin)
            return E_POINTER;
        if (index < 0 || static_cast<std::size_t>(index) >= plugins_.size())
            return E_INVALIDARG;
        return plugins_[static_cast<std::size_t>(index)].CopyTo(plugin);
    }

private:
    std::vector<CComPtr<IPlugin>> plugins_;
};

} // namespace

PLUGIN_EXPORT int GetPlugins(IPluginCollection** out)
{
    auto collection = MakeComObject<Collection>();
    collection->Append(MakeComObject<Plugin>());
    *out = collection.Detach();
    return 0;
}
