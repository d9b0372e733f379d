/*
 * Answers the data engine's calls on the plug-in: it names itself, moves a task's search setting
 * to and from a stream, runs a search without a window, and makes search objects for the search
 * windows. SetPath has to come first for the history to work, because the folder it keeps decides
 * where the history file lies. SearchHistory then makes and loads the history once, and the
 * destructor writes it back. The folder and the history are shared state behind one mutex.
 */
#include "Perioscan/PerioscanPlugin.h"

#include "FolIO/importmanage/IORecordset.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/SelectedRecordset.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PerioscanSearch.h"
#include "Perioscan/PolicyStream.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "FolIO/plugin/XmlNodeObject.h"

#include <filesystem>
#include <system_error>

namespace Perioscan {

namespace {

HRESULT Answer(VARIANT_BOOL* flag, VARIANT_BOOL value)
{
    if (!flag)
        return E_POINTER;
    *flag = value;
    return S_OK;
}

// The search history beside the plug-in in a program folder that runs in
// place; an installed one is read-only, and the history goes to the same
// place in the user's settings folder.
std::filesystem::path HistoryPath(const std::filesystem::path& pluginFolder)
{
    if (Platform::RunsInPlace(Platform::GetProgramFolder()))
        return pluginFolder / kHistoryFile;
    // Only the last name of the plug-in folder is used: "Plugins/Abc" leads to the settings path
    // of "Abc". This relies on SetPath having cut trailing separators, since the file name part of
    // "Plugins/Abc/" is empty.
    const std::filesystem::path folder = Platform::SettingsPath(pluginFolder.filename().string());
    std::error_code error;
    // With an error code the call reports a failure instead of throwing it, which matters because
    // the destructor comes through here. The path is returned even when the folder could not be
    // made.
    std::filesystem::create_directories(folder, error);
    return folder / kHistoryFile;
}

} // namespace

PerioscanPlugin::~PerioscanPlugin()
{
    // A history that was never asked for is not made just to be saved, so the file on disk then
    // stays as it was.
    if (history_ && !folder_.empty())
        history_->Save(HistoryPath(folder_).string());
}

std::string PerioscanPlugin::Folder() const
{
    std::lock_guard lock(mutex_);
    return folder_;
}

CComPtr<ISearchHistory> PerioscanPlugin::SearchHistory()
{
    std::lock_guard lock(mutex_);
    // A null answer is not final: with no folder yet, or after a failed creation below, the next
    // call tries again.
    if (history_ || folder_.empty())
        return history_;
    CComPtr<ISearchHistory> history;
    if (FAILED(CreateInstance(CLSID_SearchHistory, &history)) || !history)
        return {};
    history->RegisterSettingClass(kHistoryKind, FormatGuid(CLSID_NSearchSetting));
    history->Load(HistoryPath(folder_).string());
    history_ = history;
    return history_;
}

HRESULT PerioscanPlugin::get_Name(std::string* name)
{
    if (!name)
        return E_POINTER;
    *name = kPerioscanPluginName;
    return S_OK;
}

HRESULT PerioscanPlugin::get_ID(GUID* id)
{
    if (!id)
        return E_POINTER;
    *id = kPerioscanPluginId;
    return S_OK;
}

HRESULT PerioscanPlugin::get_Description(std::string* description)
{
    return get_Name(description);
}

// A zero flag or a null folder is refused and leaves the folder kept so far unchanged.
HRESULT PerioscanPlugin::SetPath(std::int32_t flag, const char* folder)
{
    if (flag == 0 || !folder)
        return E_INVALIDARG;
    std::string kept(folder);
    // Cuts separators of both kinds, so "Plugins/Abc//" is kept as "Plugins/Abc". Text made of
    // separators alone ends up empty, which the rest of the class takes as no folder set.
    while (!kept.empty() && (kept.back() == '/' || kept.back() == '\\'))
        kept.pop_back();
    std::lock_guard lock(mutex_);
    folder_ = std::move(kept);
    return S_OK;
}

HRESULT PerioscanPlugin::GetFlag1(VARIANT_BOOL* flag) { return Answer(flag, VARIANT_TRUE); }
HRESULT PerioscanPlugin::NotImplemented1(const Variant&, const Variant&, const Variant&, const Variant&)
{
    return E_NOTIMPL;
}
HRESULT PerioscanPlugin::GetFlag2(VARIANT_BOOL* flag) { return Answer(flag, VARIANT_FALSE); }
HRESULT PerioscanPlugin::NotImplemented2(const Variant&, const Variant&) { return E_NOTIMPL; }
HRESULT PerioscanPlugin::GetFlag3(VARIANT_BOOL* flag) { return Answer(flag, VARIANT_TRUE); }
HRESULT PerioscanPlugin::GetFlag4(VARIANT_BOOL* flag) { return Answer(flag, VARIANT_FALSE); }
HRESULT PerioscanPlugin::NotImplemented3(const Variant&) { return E_NOTIMPL; }

HRESULT PerioscanPlugin::get_TypeID(std::int32_t, GUID* type)
{
    if (!type)
        return E_POINTER;
    *type = kJournalArticleType;
    return S_OK;
}

HRESULT PerioscanPlugin::GetFlag5(VARIANT_BOOL* flag) { return Answer(flag, VARIANT_TRUE); }

HRESULT PerioscanPlugin::LoadPolicy(IStream* stream, IPluginTask* task)
{
    if (!stream || !task)
        return E_POINTER;
    CDomDocument document;
    CDomNode policy;
    // The stream is read before the task is touched, so an unreadable one returns its own error
    // and leaves the setting alone.
    if (const HRESULT read = ReadPolicy(stream, document, policy); FAILED(read))
        return read;
    const CComPtr<ISearchSetting> setting = SearchSettingOf(task);
    if (!setting)
        return E_FAIL;
    return setting->Load(MakeComObject<CXmlNodeObject>(policy).Get());
}

HRESULT PerioscanPlugin::SavePolicy(IStream* stream, IPluginTask* task)
{
    if (!stream || !task)
        return E_POINTER;
    const CComPtr<ISearchSetting> setting = SearchSettingOf(task);
    if (!setting)
        return E_FAIL;
    return WritePolicy(stream, setting.Get());
}

HRESULT PerioscanPlugin::SearchWithSetting(IPluginTask* task, std::int32_t limit)
{
    // The outcome reaches the engine through the task (its imported records
    // or "SelectedRecordset"), so the answer is S_OK whatever happened.
    try {
        CComPtr<IOnlineSearch> made;
        CreateOnlineSearch(&made);
        if (!made)
            return S_OK;
        // The cast holds because CreateOnlineSearch makes no other class than PerioscanSearch.
        auto* search = static_cast<PerioscanSearch*>(made.Get());
        search->SetMode(kModeWithoutUser);
        search->SetUnattended(true);
        search->putref_Setting(task);
        search->SetRecordLimit(limit);
        search->SetCollectAll(true);
        // The mode is read back after the setting is attached, so the branch follows the search's
        // own state and not the value passed above.
        if (search->Mode() == kModeUpdateWithUser) {
            search->UpdateRecords();
        } else {
            search->Search();
            // A search that did not start has nothing to wait for; the wait for one that did is
            // bounded by searchLimit.
            if (search->Started())
                search->WaitUntilFinished(GetSearchWaits().searchLimit);
        }
        search->Destroy();
    } catch (const std::exception&) {
    }
    return S_OK;
}

HRESULT PerioscanPlugin::Accept(const Variant&, const Variant&, const Variant&, const Variant&, const Variant&,
                                const Variant&, const Variant&)
{
    return S_OK;
}

HRESULT PerioscanPlugin::GetSelectedRecordset(IPluginTask* task, std::int32_t, IIORecordset** records)
{
    // The lambda makes a new record set when asked and detaches it, so whoever calls it receives
    // the reference and must release it.
    return TakeSelectedRecordset(task, records, [] { return MakeComObject<FolIO::IORecordset>().Detach(); });
}

HRESULT PerioscanPlugin::QueryObject(const Variant&, const Variant&, const Variant&, IUnknown** object)
{
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT PerioscanPlugin::get_SupportOnlineSearch(VARIANT_BOOL* supported)
{
    if (supported)
        *supported = VARIANT_TRUE;
    return S_OK;
}

HRESULT PerioscanPlugin::CreateOnlineSearch(IOnlineSearch** search)
{
    if (!search)
        return S_OK;
    *search = nullptr;
    // No exception may cross the interface. The result is S_OK either way, so callers have to test
    // the pointer, as SearchWithSetting does.
    try {
        *search = MakeComObject<PerioscanSearch>().Detach();
    } catch (const std::exception&) {
    }
    return S_OK;
}

HRESULT PerioscanPlugin::CreateOnlineSearchEx(const Variant&, IOnlineSearch**)
{
    return E_NOTIMPL;
}

HRESULT PerioscanPlugin::QueryOtherInterface(const IID& iid, void** object)
{
    if (iid != IPlugin::kIID && iid != IDispatch::kIID)
        return E_NOINTERFACE;
    *object = static_cast<IPlugin*>(static_cast<IImportPlugin*>(this));
    // The pointer handed out carries a reference of its own, which the caller releases.
    AddRef();
    return S_OK;
}

} // namespace Perioscan
