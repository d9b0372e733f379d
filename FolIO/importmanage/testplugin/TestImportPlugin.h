#pragma once
// What every test search plug-in answers alike: the flags, the journal
// article type, the calls the engine never makes of a search plug-in, the
// hand-over of the found records, and a collection that gives one plug-in.
// A test plug-in adds its name, its search and how it keeps its strategy.

#include "FolIO/importmanage/testplugin/TestRecords.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginCollection.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/SelectedRecordset.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ComObject.h"

#include <string>
#include <string_view>

namespace {

inline std::string TextValue(IPluginTask* task, std::string_view name)
{
    Variant value;
    task->GetValue(std::string(name), &value);
    return value.Type() == VT_BSTR ? value.StringValue() : std::string();
}

// "name=type:value;" for each value of a record update that is set, so a
// test can see what a caller put into the task.
inline std::string UpdateValues(IPluginTask* task)
{
    std::string seen;
    for (const std::string_view name : {TaskValue::kSearchType, TaskValue::kPreviewForUpdate, TaskValue::kPdfUpdateId,
                                        TaskValue::kDefaultTitle, TaskValue::kDefaultMagazine,
                                        TaskValue::kDefaultPubYear}) {
        Variant value;
        task->GetValue(std::string(name), &value);
        if (value.IsEmpty())
            continue;
        const std::string text = value.Type() == VT_BSTR  ? value.StringValue()
                                 : value.Type() == VT_UI4 ? std::to_string(value.UIntValue())
                                                          : std::to_string(value.IntValue());
        seen += std::string(name) + "=" + std::to_string(value.Type()) + ":" + text + ";";
    }
    return seen;
}

class TestImportPlugin : public CComObjectRoot<IImportPlugin> {
public:
    HRESULT get_ID(GUID* id) override
    {
        if (!id)
            return E_POINTER;
        *id = kTestPluginId;
        return S_OK;
    }
    HRESULT get_Description(std::string* description) override { return get_Name(description); }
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
        if (!type)
            return E_POINTER;
        *type = GuidLiteral(kJournalArticleText);
        return S_OK;
    }
    HRESULT GetFlag5(VARIANT_BOOL* flag) override { return Answer(flag, VARIANT_TRUE); }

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
};

class SinglePluginCollection final : public CComObjectRoot<IPluginCollection> {
public:
    explicit SinglePluginCollection(CComPtr<IPlugin> plugin) : plugin_(std::move(plugin)) {}

    HRESULT get_Count(std::int32_t* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT get_Item(std::int32_t index, IPlugin** plugin) override
    {
        if (!plugin)
            return E_POINTER;
        if (index != 0)
            return E_INVALIDARG;
        return plugin_.CopyTo(plugin);
    }

private:
    CComPtr<IPlugin> plugin_;
};

// The plug-in library's GetPlugins, giving one plug-in of class T.
template<class T>
int GiveTestPlugin(IPluginCollection** out)
{
    *out = MakeComObject<SinglePluginCollection>(CComPtr<IPlugin>(MakeComObject<T>().Get())).Detach();
    return 0;
}

} // namespace
