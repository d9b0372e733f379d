/*
 * Turns automation calls into messages to windows, looked up by number at the moment of the call,
 * and into queries on the system manager's current database. Larger requests travel as pointers to
 * objects on the stack, which works because SendMessage returns only after the window has handled
 * them. Where a method queries records, an engine failure arrives as a CComError and leaves as an
 * HRESULT with error info. Events go the other way: the functions at the end find the CFvManager
 * behind a reference and fire its sinks.
 */
#include "Folivex/core/FvManager.h"

#include "FolIO/Collections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ProgramFolder.h"
#include "SRC/ErrorManager.h"

#include <atomic>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <unistd.h>

#include <wx/app.h>

namespace {

// The text an automation client reads when the program cannot take its
// call now.
constexpr const char* kBusyText = "Folivex正在进行其他操作，暂无法执行本功能！";
constexpr const char* kAppName = "医学Folivex";

std::atomic<long> g_objectCount{0};

FvManagerHooks& Hooks()
{
    static FvManagerHooks hooks;
    return hooks;
}

HWND MainFrame() { return GetRegisteredWindow(WindowNumbers::MainFrame); }
HWND FolderTree() { return GetRegisteredWindow(WindowNumbers::LIFolderView); }
HWND LiteratureList() { return GetRegisteredWindow(WindowNumbers::LIReportWnd); }

void SelectRibbonTab(WPARAM tab) { SendMessage(MainFrame(), WM_SELECT_RIBBON_TAB, tab, 0); }

// A failed engine call as the method's result, its text as the client's
// error info.
HRESULT Failure(const CComError& error)
{
    SetErrorInfo(error.Text(), error.Source());
    return error.Error();
}

// The number a text begins with, as the engine's folder lists give it; 0
// when it begins with none.
std::int32_t LeadingNumber(const std::string& text)
{
    // from_chars skips no blanks and leaves the value alone when it fails, so "17,23" gives 17,
    // while "", " 17" and a number too large for 32 bits give 0.
    std::int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// One object for every creation, so that the system manager and the
// automation clients share it, its sinks and its state.
class CFvManagerClassObject final : public CComObjectRoot<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Held over both the test and the creation, so two first callers at once cannot make two
        // objects.
        std::lock_guard lock(mutex_);
        if (!instance_)
            instance_ = MakeComObject<CFvManager>();
        return instance_->QueryInterface(iid, object);
    }

    HRESULT LockServer(bool) override { return S_OK; }

private:
    std::mutex mutex_;
    CComPtr<CFvManager> instance_;
};

} // namespace

// --- connection point -------------------------------------------------------

HRESULT CProxy_IFvManagerEvents::Advise(_IFvManagerEvents* sink, DWORD* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    // The cookie is the sink's position counted from 1, which leaves 0 free to mean none: with two
    // places already in the list, the next sink gets 3.
    sinks_.emplace_back(sink);
    *cookie = static_cast<DWORD>(sinks_.size());
    return S_OK;
}

HRESULT CProxy_IFvManagerEvents::Unadvise(DWORD cookie)
{
    if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1])
        return E_INVALIDARG;
    // The place is emptied, not erased: erasing would shift the later sinks and make their cookies
    // name the wrong one. After cookie 1 goes, cookie 2 still finds sinks_[1].
    sinks_[cookie - 1] = nullptr;
    return S_OK;
}

template<class Call>
HRESULT CProxy_IFvManagerEvents::Fire(Call call)
{
    // A sink that advises or unadvises while it is called changes the list
    // under the walk: walk a copy, which also keeps every sink alive.
    const std::vector<CComPtr<_IFvManagerEvents>> sinks = sinks_;
    HRESULT hr = S_OK;
    // A failing sink does not stop the walk, and the next sink's result replaces its own. A sink
    // unadvised during the walk is still called in it, since the copy holds it.
    for (const auto& sink : sinks) {
        if (sink)
            hr = call(sink.Get());
    }
    return hr;
}

HRESULT CProxy_IFvManagerEvents::Fire_OnOpenDB(IDispatch* pDatabase)
{
    return Fire([pDatabase](_IFvManagerEvents* sink) { return sink->OnOpenDB(pDatabase); });
}

HRESULT CProxy_IFvManagerEvents::Fire_OnCloseDB(IDispatch* pDatabase)
{
    return Fire([pDatabase](_IFvManagerEvents* sink) { return sink->OnCloseDB(pDatabase); });
}

// --- CFvManager -------------------------------------------------------------

CFvManager::CFvManager() { ++g_objectCount; }

CFvManager::~CFvManager()
{
    // The count may have been set to 0 while this object lived.
    long count = g_objectCount.load();
    // After a reset a plain decrement would give -1. When another thread changes the count in
    // between, the exchange fails, loads the new value into count, and the test runs again.
    while (count > 0 && !g_objectCount.compare_exchange_weak(count, count - 1)) {
    }
}

void CFvManager::SetHooks(FvManagerHooks hooks) { Hooks() = std::move(hooks); }

HRESULT CFvManager::get_UserTable(IDispatch** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    // Without a database the result stays null and the call fails; otherwise QueryInterface adds
    // the reference that the caller must release.
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database)
        return E_FAIL;
    return database->QueryInterface(pVal);
}

HRESULT CFvManager::GetSelectLI(IUnknown** ppLIColl)
{
    if (!ppLIColl)
        return E_POINTER;
    *ppLIColl = nullptr;

    std::string idText;
    // The list writes its selection into idText before SendMessage returns; with no list
    // registered the text stays empty.
    SendMessage(LiteratureList(), WM_GET_SELECTED_IDS, reinterpret_cast<WPARAM>(&idText), 0);
    const CComPtr<CUnknownCollection> collection = MakeUnknownCollection();
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database)
        return E_FAIL;
    try {
        // Parsing and joining again means that only numbers reach the WHERE text, whatever the
        // list wrote.
        const std::string ids = FolIO::JoinIds(FolIO::ParseIdList(idText));
        CComPtr<ILIFolder> root;
        ThrowIfFailed(database->GetRootFolder(&root), IUserTable::kIID);
        CComPtr<ILIRecordCollection> records;
        ThrowIfFailed(root->GetRecords("WHERE Literature.LIID IN (" + ids + ")", 1, &records), ILIFolder::kIID);
        std::int32_t count = 0;
        ThrowIfFailed(records->GetCount(&count), ILIRecordCollection::kIID);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<ILIRecord> record;
            ThrowIfFailed(records->GetItem(i, &record), ILIRecordCollection::kIID);
            // A record deleted since the list was loaded has no object.
            if (record)
                collection->Append(record);
        }
    } catch (const CComError& error) {
        return Failure(error);
    }
    return collection->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(ppLIColl));
}

HRESULT CFvManager::ActiveFolivex(std::int32_t)
{
    const HWND frame = MainFrame();
    if (frame && Hooks().activateWindow)
        Hooks().activateWindow(frame);
    return S_OK;
}

HRESULT CFvManager::SelectFolder(ULONG dwFOID, ULONG dwLIID, VARIANT_BOOL bForce)
{
    FolderSelectRequest request;
    request.force = bForce != 0 ? 1 : 0;
    request.recordId = static_cast<std::int32_t>(dwLIID);
    request.folderId = static_cast<std::int32_t>(dwFOID);
    SendMessage(FolderTree(), WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&request), 0);
    return S_OK;
}

HRESULT CFvManager::RefreshFolder(ULONG dwFOID)
{
    // Its callers (the web capture, the auto-update server) have stored
    // records there: the literature page shows them as after any import.
    NotifyRecordsImported(static_cast<std::int32_t>(dwFOID));
    return S_OK;
}

HRESULT CFvManager::AppealCome(ULONG dwLIID)
{
    const HWND frame = MainFrame();
    // A disabled frame is refused before any message goes out, so a refused call leaves the
    // windows as they were. With no frame or no hook the call goes ahead.
    if (frame && Hooks().isWindowEnabled && !Hooks().isWindowEnabled(frame)) {
        SetComErrorText("%s", kBusyText);
        return E_FAIL;
    }
    SendMessage(GetRegisteredWindow(WindowNumbers::AppealListView), WM_APPEAL_SELECT, dwLIID, 0);
    SelectRibbonTab(kRibbonTabFulltextRequests);
    return ActiveFolivex(0);
}

// Only sends the list its request; unlike SelectLIRecords, it does not itself raise the frame,
// move the focus or change the ribbon tab.
HRESULT CFvManager::SelectLIRecord(ULONG dwLIID, VARIANT_BOOL bVal)
{
    ListShowRequest request;
    request.kind = ListShowRequest::kRecord;
    request.wordNotify = bVal != 0 ? 1 : 0;
    request.recordId = static_cast<std::int32_t>(dwLIID);
    SendMessage(LiteratureList(), WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request), 0);
    return S_OK;
}

HRESULT CFvManager::SelectLIRecords(const std::string& strLIIDs, ULONG dwSelLIID, VARIANT_BOOL bVal)
{
    // The list puts the ids into the WHERE text of its query, and the text
    // may come from another process: only a list of ids gets that far.
    try {
        ShowRecords(FolIO::ParseIdList(strLIIDs), dwSelLIID, bVal);
    } catch (const CComError& error) {
        return Failure(error);
    }
    return S_OK;
}

// Throws CComError when the folder lookup fails, by which time the list has already been sent the
// records; SelectLIRecords turns the exception into the client's result.
void CFvManager::ShowRecords(const std::vector<std::int32_t>& ids, ULONG dwSelLIID, VARIANT_BOOL bVal)
{
    ActiveFolivex(0);

    ListShowRequest request;
    request.kind = ListShowRequest::kIdList;
    request.wordNotify = bVal != 0 ? 1 : 0;
    request.selectRecord = static_cast<std::int32_t>(dwSelLIID);
    request.idList = FolIO::JoinIds(ids);
    const HWND list = LiteratureList();
    SendMessage(list, WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request), 0);
    if (list && Hooks().setFocus)
        Hooks().setFocus(list);
    SelectRibbonTab(kRibbonTabLiterature);

    // The record to find in the folder tree is the one asked for, else the first listed. Ids 12
    // and 15 with dwSelLIID 0 give 12; an empty list gives 0.
    const std::int32_t record = dwSelLIID != 0 ? static_cast<std::int32_t>(dwSelLIID) : (ids.empty() ? 0 : ids.front());
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database)
        return;
    std::string folders;
    ThrowIfFailed(database->GetRecordFolders(record, &folders), IUserTable::kIID);
    // Only the first folder named is selected: a text beginning with 17 selects folder 17. An
    // empty text leaves the tree as it is.
    if (!folders.empty())
        SelectFolder(static_cast<ULONG>(LeadingNumber(folders)), static_cast<ULONG>(record), VARIANT_FALSE);
}

// Page 0 brings up the literature tab. Other numbers change nothing yet succeed, while a value
// that does not convert to a 32-bit integer returns the conversion's error.
HRESULT CFvManager::SelectTabPage(const Variant& vPage)
{
    Variant page;
    const HRESULT hr = vPage.ChangeType(VT_I4, page);
    if (FAILED(hr))
        return hr;
    if (page.IntValue() == 0)
        SelectRibbonTab(kRibbonTabLiterature);
    return S_OK;
}

HRESULT CFvManager::GetMainHWND(ULONG* pVal)
{
    // A null pointer is tolerated here and still gives S_OK, whereas GetMainWnd answers E_POINTER.
    // Both report the same frame id, one unsigned, the other signed.
    if (pVal)
        *pVal = static_cast<ULONG>(MainFrame().Id());
    return S_OK;
}

HRESULT CFvManager::ActiveWord(std::int32_t)
{
    SendMessage(MainFrame(), WM_COMMAND, ID_RETURN_TO_WORD, 0);
    return S_OK;
}

HRESULT CFvManager::GetFactor(const std::string& bstrText, ULONG nType, std::string* pValue)
{
    if (!pValue)
        return E_POINTER;
    // Empty text, a kind above kFactorByIssn and a journal without a factor all succeed with
    // *pValue untouched, so the caller must give it a starting value to tell them apart.
    if (bstrText.empty() || nType > static_cast<ULONG>(kFactorByIssn))
        return S_OK;
    const std::optional<std::string> factor = GetJournalFactorTable().Lookup(bstrText, static_cast<int>(nType));
    if (factor && !factor->empty())
        *pValue = *factor;
    return S_OK;
}

HRESULT CFvManager::GetProcessId(std::int32_t* id)
{
    if (!id)
        return E_POINTER;
    *id = static_cast<std::int32_t>(::getpid());
    return S_OK;
}

HRESULT CFvManager::GetMainWnd(std::int32_t* window)
{
    if (!window)
        return E_POINTER;
    *window = static_cast<std::int32_t>(MainFrame().Id());
    return S_OK;
}

HRESULT CFvManager::GetAppPath(std::string* path)
{
    if (!path)
        return E_POINTER;
    *path = Platform::GetExecutablePath().string();
    return S_OK;
}

HRESULT CFvManager::GetAppName(std::string* name)
{
    if (!name)
        return E_POINTER;
    *name = kAppName;
    return S_OK;
}

// Both arguments are ignored. A quit hook takes the place of leaving the main loop, and with
// neither hook nor application object the call still returns S_OK.
HRESULT CFvManager::Quit(std::int32_t, const std::string&)
{
    if (Hooks().quit)
        Hooks().quit();
    else if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ExitMainLoop();
    return S_OK;
}

HRESULT CFvManager::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == IFvManager::kIID ? S_OK : S_FALSE;
}

// --- process-wide -----------------------------------------------------------

CFvManager* FvManagerFromUnknown(IUnknown* object) { return dynamic_cast<CFvManager*>(object); }

void FireFvManagerOpenDB(IUnknown* fvManager, IUserTable* database)
{
    if (CFvManager* manager = FvManagerFromUnknown(fvManager))
        manager->Fire_OnOpenDB(database);
}

void FireFvManagerCloseDB(IUnknown* fvManager, IUserTable* database)
{
    if (CFvManager* manager = FvManagerFromUnknown(fvManager))
        manager->Fire_OnCloseDB(database);
}

void RegisterFvManagerClassObject()
{
    CClassRegistry::Instance().RegisterClassObject(SysManagerClasses::FvManager,
                                                   MakeComObject<CFvManagerClassObject>());
}

void RevokeFvManagerClassObject() { CClassRegistry::Instance().RevokeClassObject(SysManagerClasses::FvManager); }

long GetAutomationObjectCount() { return g_objectCount.load(); }

void ResetAutomationObjectCount() { g_objectCount = 0; }

void SetComErrorText(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, and it uses up its argument list, hence the copy. The length
    // leaves out the closing null: for "abc" needed is 3, and the second pass may write 4 bytes.
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed > 0) {
        text.resize(static_cast<std::size_t>(needed));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    // The finished text goes in as an argument, since a percent sign in it would otherwise be read
    // as a format.
    SetLastErrorText("%s", text.c_str());
    SetComErrorInfo(text);
}

