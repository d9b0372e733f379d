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

#include "FolIO/importmanage/testplugin/TestImportPlugin.h"
#include "Platform/ComError.h"
#ifdef TEST_PLUGIN_ONLINE_SEARCH
#include "FolIO/importmanage/testplugin/TestOnlineSearch.h"
#endif

#include <cstdint>
#include <string>

namespace {

bool IsUpdate(IPluginTask* task)
{
    Variant type;
    task->GetValue(std::string(TaskValue::kSearchType), &type);
    return !type.IsEmpty();
}

#ifdef TEST_PLUGIN_ONLINE_SEARCH
class Support final : public CComObjectRoot<IOnlineSearchSupport> {
public:
    HRESULT get_SupportOnlineSearch(VARIANT_BOOL* supported) override
    {
        if (!supported)
            return E_POINTER;
        *supported = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT CreateOnlineSearch(IOnlineSearch** search) override
    {
        if (!search)
            return E_POINTER;
        *search = NewTestOnlineSearch();
        return S_OK;
    }
    HRESULT CreateOnlineSearchEx(const Variant&, IOnlineSearch** search) override { return CreateOnlineSearch(search); }
};
#endif

class Plugin final : public TestImportPlugin {
public:
    HRESULT get_Name(std::string* name) override
    {
        if (!name)
            return E_POINTER;
        *name = "测试检索插件";
        return S_OK;
    }
    HRESULT SetPath(std::int32_t flag, const char* folder) override
    {
        if (flag == 0 || !folder)
            return E_INVALIDARG;
        folder_ = folder;
        return S_OK;
    }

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
        // A site that does not answer: the search fails with its cause.
        if (TextValue(task, TaskValue::kDefaultAll) == "fail") {
            SetErrorInfo("检索网站没有回答", "TestPlugin");
            return E_FAIL;
        }
        const auto found =
            FixedRecords(TextValue(task, TaskValue::kDefaultTitle), IsUpdate(task) ? Variant(UpdateValues(task)) : Variant());
        auto records = MakeComObject<Recordset>();
        for (const CComPtr<Record>& record : found)
            if (limit < 0 || records->Count() < limit)
                records->Add(record);
        return task->PutValue(std::string(TaskValue::kSelectedRecordset), Variant(CComPtr<IUnknown>(records.Get())));
    }

protected:
    HRESULT QueryOtherInterface(const IID& iid, void** object) override
    {
#ifdef TEST_PLUGIN_ONLINE_SEARCH
        if (iid == IOnlineSearchSupport::kIID) {
            *object = static_cast<IOnlineSearchSupport*>(MakeComObject<Support>().Detach());
            return S_OK;
        }
#endif
        return TestImportPlugin::QueryOtherInterface(iid, object);
    }

private:
    std::string folder_;
};

} // namespace

PLUGIN_EXPORT int GetPlugins(IPluginCollection** out)
{
    return GiveTestPlugin<Plugin>(out);
}
