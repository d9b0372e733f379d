/*
 * Collects plug-in objects from the shared libraries of one folder. Load walks the sorted list
 * from LibrariesIn, gets a handle from OpenLibrary and a collection from CollectionOf, then takes
 * the items one by one. The handle map is the only state shared between calls. A null from either
 * helper means the library is skipped, its reason already logged. The set of ids grows as plug-ins
 * are accepted, so the order of the libraries decides which of two equal ids wins.
 */
#include "FolIO/importmanage/PluginLoader.h"

#include "FolIO/plugin/IPluginCollection.h"
#include "Platform/Guid.h"
#include "SRC/TraceLog.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace FolIO {

namespace {

constexpr const char* kPluginFolderName = "Plugins";
constexpr const char* kPluginExtension = ".ipm";

// Libraries opened so far, by path: opened once, kept for the process.
void* OpenLibrary(const std::filesystem::path& path)
{
    // The lock is held across dlopen too, so two threads asking for one path cannot both miss the
    // map. A failed open is not entered, and a later call tries it again.
    static std::mutex mutex;
    static std::map<std::filesystem::path, void*> libraries;
    std::lock_guard lock(mutex);
    if (const auto it = libraries.find(path); it != libraries.end())
        return it->second;
    // RTLD_NOW makes a library with unresolved symbols fail here and not in the middle of a later
    // call; RTLD_LOCAL keeps its symbols from serving libraries loaded after it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        TRACE_LOG(TraceLevel::Error, "插件库“%s”无法加载：%s", path.c_str(), reason ? reason : "");
        return nullptr;
    }
    libraries.emplace(path, handle);
    return handle;
}

std::vector<std::filesystem::path> LibrariesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> libraries;
    std::error_code error;
    // A missing or unreadable folder sets `error` and gives an empty list, not an exception.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == kPluginExtension && it->is_regular_file(error))
            libraries.push_back(it->path());
    // Directory iteration has no defined order; without the sort, the winner among duplicate ids
    // could differ between machines.
    std::sort(libraries.begin(), libraries.end());
    return libraries;
}

CComPtr<IPluginCollection> CollectionOf(const std::filesystem::path& path, void* library)
{
    dlerror();
    const auto getPlugins = reinterpret_cast<GetPluginsFunction>(dlsym(library, kGetPluginsExport));
    if (!getPlugins) {
        TRACE_LOG(TraceLevel::Error, "插件库“%s”没有导出%s", path.c_str(), kGetPluginsExport);
        return nullptr;
    }
    CComPtr<IPluginCollection> collection;
    try {
        if (getPlugins(&collection) != 0 || !collection) {
            TRACE_LOG(TraceLevel::Warning, "插件库“%s”没有提供插件", path.c_str());
            return nullptr;
        }
    } catch (...) {
        TRACE_LOG(TraceLevel::Error, "插件库“%s”的%s出现异常", path.c_str(), kGetPluginsExport);
        return nullptr;
    }
    return collection;
}

} // namespace

std::filesystem::path PluginLoader::PluginFolder(const std::filesystem::path& programFolder)
{
    return programFolder / kPluginFolderName;
}

std::vector<CComPtr<IPlugin>> PluginLoader::Load(const std::filesystem::path& folder, std::set<GUID> ids)
{
    std::vector<CComPtr<IPlugin>> plugins;
    for (const std::filesystem::path& path : LibrariesIn(folder)) {
        void* library = OpenLibrary(path);
        if (!library)
            continue;
        const CComPtr<IPluginCollection> collection = CollectionOf(path, library);
        if (!collection)
            continue;
        std::int32_t count = 0;
        if (FAILED(collection->get_Count(&count)))
            count = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<IPlugin> plugin;
            GUID id;
            if (FAILED(collection->get_Item(i, &plugin)) || !plugin || FAILED(plugin->get_ID(&id))) {
                TRACE_LOG(TraceLevel::Error, "插件库“%s”的第%d个插件无法读取", path.c_str(), i + 1);
                continue;
            }
            if (!ids.insert(id).second) {
                TRACE_LOG(TraceLevel::Warning, "插件库“%s”的插件%s与已有的过滤器或插件重复，未加载", path.c_str(),
                           FormatGuid(id).c_str());
                continue;
            }
            plugin->SetPath(1, path.parent_path().c_str());
            plugins.push_back(plugin);
        }
    }
    return plugins;
}

} // namespace FolIO
