// The library's one export. Its first call also does what loading the
// library must do once: register the search setting's class, through which
// the search history makes the entries it loads. The engine never unloads
// a plug-in library, so the registration is never revoked.

#include "FolIO/plugin/IPluginCollection.h"
#include "Perioscan/DownloadThreadDlg.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PerioscanPlugin.h"
#include "Perioscan/PerioscanWindows.h"
#include "Perioscan/PluginCollection.h"
#include "Platform/ClassRegistry.h"
#include "Platform/UserFolders.h"
#include "SRC/TraceLog.h"

#include <string>

namespace {

bool RegisterSettingClass()
{
    try {
        CClassRegistry::Instance().RegisterCreatableClass<Perioscan::CNSearchSetting>(Perioscan::CLSID_NSearchSetting);
        return true;
    } catch (const std::exception&) {
        TRACE_LOG(TraceLevel::Error, "启动Perioscan检索历史设置组件失败!");
        return false;
    }
}

} // namespace

PLUGIN_EXPORT int GetPlugins(IPluginCollection** out)
{
    static const bool registered = RegisterSettingClass();
    // The engine's copy of the plug-in drives the site with its own driver.
    static const bool driverInstalled = (Perioscan::InstallSiteDriver(), true);
    (void)driverInstalled;
    // The search windows of this library's searches are its own.
    static const bool windows = (Perioscan::InstallSearchWindows(), true);
    (void)windows;
    // The plug-in is loaded without a window of its own: a download folder
    // that cannot be made is said in the log, with its cause.
    if (const std::string failed = Platform::MakeUserFolder(Platform::CachePath("DownLoad")); !failed.empty())
        TRACE_LOG(TraceLevel::Warning, "%s。检索结果的下载文件将无法保存", failed.c_str());
    auto collection = MakeComObject<Perioscan::PluginCollection>();
    if (registered)
        collection->Append(MakeComObject<Perioscan::PerioscanPlugin>().Get());
    if (!out || collection->Count() == 0)
        return 1;
    *out = collection.Detach();
    return 0;
}
