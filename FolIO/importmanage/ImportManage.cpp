/*
 * Resolves ids, objects and saved streams to import filters or plug-ins and wraps them in tasks.
 * The filters are made once in the constructor and stay constant, so they are read without a lock;
 * the program folder, the templates and the plug-in list are shared state under mutex_. Lookups by
 * id go through Find, which tries the filters first and then Plugins(), where the folder is loaded
 * on first use. CreateTask handles new tasks itself and passes streams on to LoadTask.
 */
#include "FolIO/importmanage/ImportManage.h"

#include "FolIO/Collections.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/importmanage/FilterDetection.h"
#include "FolIO/importmanage/PluginLoader.h"
#include "FolIO/importmanage/PluginTask.h"
#include "FolIO/importmanage/TaskStream.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "Platform/ProgramFolder.h"

#include <set>

namespace FolIO {

namespace {

constexpr const char* kImportManageSource = "ImportManage";

// The names the program shows for the plug-ins it asks for by id. A plug-in
// that is not installed cannot name itself, and its number means nothing
// to the user.
struct KnownPlugin {
    std::string_view id;
    const char* name;
};
constexpr KnownPlugin kKnownPlugins[] = {
    {kPubMedPluginId, "PubMed检索"},
    {kCnkiPluginId, "CNKI检索"},
    {kWanfangPluginId, "万方数据"},
    {kPerioscanPluginId, "Perioscan检索"},
    {kChineseJournalPluginId, "中华医学会数字期刊检索"},
    {kGoogleScholarPluginId, "谷歌学术检索"},
};

// What a task for a plug-in that is not installed says: the plug-in by its
// name, or without one where the program knows none for it.
std::string MissingPluginText(const GUID& id)
{
    // TryParseGuid gives an optional, and an empty optional never equals a GUID, so a table id
    // that did not parse would simply not match.
    for (const KnownPlugin& known : kKnownPlugins)
        if (TryParseGuid(known.id) == id)
            return std::string("本机没有安装“") + known.name + "”插件。";
    return "本机没有安装这项工作所需的插件。";
}

} // namespace

ImportManage::ImportManage() : filters_(MakeImportFilters()) {}

HRESULT ImportManage::SetProgramFolder(const std::string& programFolder)
{
    std::lock_guard lock(mutex_);
    programFolder_ = programFolder;
    // Dropping the list makes the next Plugins() call load from the new folder; callers that
    // already got a copy keep their plug-ins.
    plugins_.reset();
    return S_OK;
}

HRESULT ImportManage::SetTemplates(ITemplates* templates)
{
    if (!templates)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    templates_ = templates;
    return S_OK;
}

HRESULT ImportManage::ShowFilterManager(HWND owner)
{
    return EngineCall(kImportManageSource, [&] {
        CComPtr<IUnknownCollection> plugins;
        ThrowIfFailed(GetPlugins(&plugins), IImportManage::kIID);
        ThrowIfFailed(Windows()->ShowFilterManager(owner, plugins), IImportWindows::kIID);
        return S_OK;
    });
}

CComPtr<IImportWindows> ImportManage::Windows()
{
    CComPtr<IImportWindows> windows;
    const HRESULT hr = CreateInstance(CLSID_ImportWindows, &windows);
    // The bare code is replaced by a CComError whose text tells the user that the window library
    // is not loaded.
    if (FAILED(hr))
        throw CComError(hr, "导入窗口不可用：没有加载窗口库");
    return windows;
}

HRESULT ImportManage::CreateTask(const Variant& what, IUserTable* database, IPluginTask** task)
{
    if (!task)
        return E_POINTER;
    *task = nullptr;
    return EngineCall(kImportManageSource, [&] {
        CComPtr<IPlugin> plugin;
        // The variant's type decides: empty or null makes a task with no plug-in, text is an id,
        // and an object is either a saved task or a plug-in.
        switch (what.Type()) {
        case VT_EMPTY:
        case VT_NULL:
            break;
        case VT_BSTR: {
            const std::optional<GUID> id = TryParseGuid(what.StringValue());
            // Text that is no GUID is a bad argument, while a proper GUID nobody answers to is a
            // missing plug-in; the two get different codes and messages.
            if (!id)
                throw CComError(E_INVALIDARG, "“" + what.StringValue() + "”不是导入过滤器或插件的编号");
            plugin = Find(*id);
            if (!plugin)
                throw CComError(CLASS_E_CLASSNOTAVAILABLE, MissingPluginText(*id));
            break;
        }
        case VT_UNKNOWN:
        case VT_DISPATCH: {
            const CComPtr<IUnknown>& object = what.ObjectValue();
            // The stream test comes first, so an object offering both IStream and IPlugin is
            // loaded as a saved task.
            if (const CComQIPtr<IStream> stream(object.Get()); stream)
                return HandOut(LoadTask(stream, database), task);
            plugin = CComQIPtr<IPlugin>(object.Get());
            if (!plugin)
                throw CComError(E_INVALIDARG, "导入任务只能由导入过滤器、插件或保存的导入任务生成");
            break;
        }
        default:
            throw CComError(E_INVALIDARG, "导入任务只能由导入过滤器、插件或保存的导入任务生成");
        }
        // The task is given a counted reference to this manager, through which it can reach the
        // filters and templates.
        return HandOut(MakeComObject<PluginTask>(CComPtr<ImportManage>(this), plugin, database), task);
    });
}

CComPtr<IPluginTask> ImportManage::LoadTask(IStream* stream, IUserTable* database)
{
    const SavedTask saved = TaskStream::Read(stream);
    CComPtr<IPlugin> plugin;
    // A saved task without a plug-in id is restored with a null plug-in, the same as CreateTask
    // makes for an empty variant.
    if (!saved.pluginId.empty()) {
        const std::optional<GUID> id = TryParseGuid(saved.pluginId);
        if (!id)
            throw CComError(E_INVALIDARG, "保存的导入任务已损坏或不是导入任务");
        plugin = Find(*id);
        if (!plugin) {
            // The task by the name the user gave it, where it has one.
            const auto name = saved.values.find(std::string(TaskValue::kUpdateName));
            // The saved name is used only when it is non-empty text; otherwise the message starts
            // with a general phrase. The missing plug-in is then named after it.
            const std::string task = name != saved.values.end() && name->second.Type() == VT_BSTR &&
                                             !name->second.StringValue().empty()
                                         ? "任务“" + name->second.StringValue() + "”无法运行："
                                         : std::string("保存的任务无法运行：");
            throw CComError(CLASS_E_CLASSNOTAVAILABLE, task + MissingPluginText(*id));
        }
    }
    const auto task = MakeComObject<PluginTask>(CComPtr<ImportManage>(this), plugin, database);
    // The saved values go in before the task is returned, so CreateTask hands out a task that is
    // already restored.
    task->Restore(saved);
    return task;
}

HRESULT ImportManage::FindImportFilter(const std::string& content, IPlugin** filter)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    const std::string_view id = FilterIdForText(content);
    // An empty id means the text was not recognised; it matches no filter, and the call ends in
    // S_FALSE with a null result.
    for (const CComPtr<ImportFilter>& candidate : filters_)
        if (!id.empty() && SameGuidText(candidate->IdText(), id)) {
            HandOut(candidate, filter);
            return S_OK;
        }
    return S_FALSE;
}

HRESULT ImportManage::GetPlugin(const GUID& id, IPlugin** plugin)
{
    if (!plugin)
        return E_POINTER;
    *plugin = nullptr;
    return EngineCall(kImportManageSource, [&] {
        const CComPtr<IPlugin> found = Find(id);
        HandOut(found, plugin);
        // An unknown id is S_FALSE, which passes SUCCEEDED, so callers have to test for it
        // separately.
        return found ? S_OK : S_FALSE;
    });
}

HRESULT ImportManage::GetPlugins(IUnknownCollection** plugins)
{
    if (!plugins)
        return E_POINTER;
    *plugins = nullptr;
    return EngineCall(kImportManageSource, [&] {
        const auto collection = MakeUnknownCollection();
        // Filters are appended before plug-ins, the same order in which Find searches them.
        for (const CComPtr<ImportFilter>& filter : filters_)
            collection->Append(static_cast<IPlugin*>(filter.Get()));
        for (const CComPtr<IPlugin>& plugin : Plugins())
            collection->Append(plugin);
        return HandOut(collection, plugins);
    });
}

HRESULT ImportManage::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == IImportManage::kIID ? S_OK : S_FALSE;
}

const ImportFilter* ImportManage::FilterOf(IPlugin* plugin) const
{
    // This compares plain IPlugin pointers, not COM identities. The cast gives the same IPlugin
    // pointer that Find and GetPlugins hand out for a filter. The result is not counted and stays
    // valid only while this manager lives.
    for (const CComPtr<ImportFilter>& filter : filters_)
        if (static_cast<IPlugin*>(filter.Get()) == plugin)
            return filter.Get();
    return nullptr;
}

const ImportFilter* ImportManage::FilterOf(const GUID& id) const
{
    for (const CComPtr<ImportFilter>& filter : filters_)
        if (filter->Id() == id)
            return filter.Get();
    return nullptr;
}

CComPtr<ITemplates> ImportManage::Templates() const
{
    // The counted pointer is copied under the lock, so a SetTemplates on another thread cannot
    // release the object before the caller holds its own reference.
    std::lock_guard lock(mutex_);
    return templates_;
}

CComPtr<IPlugin> ImportManage::Find(const GUID& id)
{
    // Searching the filters first means that a filter's id is resolved without loading the plug-in
    // folder.
    for (const CComPtr<ImportFilter>& filter : filters_)
        if (filter->Id() == id)
            return CComPtr<IPlugin>(filter.Get());
    for (const CComPtr<IPlugin>& plugin : Plugins()) {
        GUID pluginId;
        // A plug-in that fails to give its id is passed over, and the search goes on with the next
        // one.
        if (SUCCEEDED(plugin->get_ID(&pluginId)) && pluginId == id)
            return plugin;
    }
    return nullptr;
}

std::vector<CComPtr<IPlugin>> ImportManage::Plugins()
{
    std::filesystem::path folder;
    {
        std::lock_guard lock(mutex_);
        // The optional tells "not loaded yet" from "loaded and empty", so a folder without
        // plug-ins is not loaded again on each call.
        if (plugins_)
            return *plugins_;
        folder = programFolder_.empty() ? Platform::GetProgramFolder() : programFolder_;
    }
    // The loader is told which ids the built-in filters already use.
    std::set<GUID> taken;
    for (const CComPtr<ImportFilter>& filter : filters_)
        taken.insert(filter->Id());
    // Loading runs without the mutex, so other calls such as Templates() do not wait for it. Two
    // threads may therefore both find plugins_ unset and both load; the first to lock again stores
    // its list, and the second drops its own and returns the stored one, so both get the same
    // plug-in objects.
    std::vector<CComPtr<IPlugin>> loaded = PluginLoader::Load(PluginLoader::PluginFolder(folder), taken);
    std::lock_guard lock(mutex_);
    if (!plugins_)
        plugins_ = std::move(loaded);
    // The copy is made while the lock is still held, so the caller can walk it even if
    // SetProgramFolder resets plugins_ meanwhile.
    return *plugins_;
}

namespace {

// The initializer runs the registration during static initialization; the bool exists only to give
// it something to initialize.
const bool kImportManageRegistered = [] {
    CClassRegistry::Instance().RegisterCreatableClass<ImportManage>(CLSID_ImportManage, {"FolIO.ImportManage"});
    return true;
}();

} // namespace

} // namespace FolIO
