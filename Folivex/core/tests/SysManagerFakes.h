/*
 * Records calls as strings and lets a test choose their results. A fake reaches the manager
 * through FakeFactory, the class object whose function makes a new object for each creation. Note
 * adds an event; Answer adds one and then looks the same string up in Results, so one text serves
 * both as the expected trace and as the key for planting a failure. Methods that answer E_NOTIMPL
 * leave no event. Events and Results belong to the whole process, so a test clears them before it
 * starts and needs no pointer to the fakes themselves.
 */
#pragma once
// Stand-ins for the components the system manager creates and holds. Each
// writes what it is asked, and its own end, into one shared event list, so a
// test reads the order of the manager's calls and releases from it. The
// system data and templates stand-ins pass their calls on to the engine's
// own objects, so the data the manager loads is real.

#include "FolIO/ICitManager.h"
#include "FolIO/IExportManage.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ISysTable.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace SysManagerFakes {

// A local static of an inline function is one object for all source files that include the header.
// It outlives a single test, so events of an earlier test stay in it until it is cleared.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// Takes the text by value and moves it into the list. Destructors call this too, so releases stand
// among the calls in the order in which they happened.
inline void Note(std::string event) { Events().push_back(std::move(event)); }

// A component of another deliverable (the feed engine's manager, the
// automation object, the auto-update server's manager), known by its name.
struct IFakeComponent : IUnknown {
    // QueryInterface asks for this id, which is how NameOf tells a fake component from any other
    // object.
    static constexpr IID kIID = GuidLiteral("{E2485124-B5A2-4C66-9EF1-3B8EAE10B447}");
    virtual const std::string& Name() const = 0;
};

class FakeComponent final : public CComObjectRoot<IFakeComponent> {
public:
    // The event is built from `name_`, not from the parameter, which has already been moved from
    // when the body runs.
    explicit FakeComponent(std::string name) : name_(std::move(name)) { Note("create " + name_); }
    // Marks the end of the object, not of one holder's reference: a test that keeps a pointer of
    // its own delays this event.
    ~FakeComponent() override { Note("release " + name_); }
    const std::string& Name() const override { return name_; }

private:
    std::string name_;
};

// A null pointer or an object without the fakes' interface gives "?", so an unexpected component
// shows up in the event text. The null test has to come before QueryInterface. `fake` gives its
// reference back on return, after the name has been copied out.
inline std::string NameOf(IUnknown* component)
{
    CComPtr<IFakeComponent> fake;
    return component && SUCCEEDED(component->QueryInterface(&fake)) ? fake->Name() : std::string("?");
}

// The result a fake gives for a call, by the call's event name; S_OK for
// calls not listed. A failure leaves `FailureText` as the error info.
inline std::map<std::string, HRESULT>& Results()
{
    // A key must equal the whole event text, argument included. A result for "open feed
    // RssManager" does not apply to "open feed RssManager#2", so one object can fail and its
    // successor succeed.
    static std::map<std::string, HRESULT> results;
    return results;
}
inline constexpr const char* FailureText = "假组件拒绝了调用";

// Notes the call before it looks for a result, so a failing call is also in the list and is the
// last event of a run that stops at it. With Results()["ImportManage.SetTemplates"] = E_FAIL, the
// event is added, the error info is set and E_FAIL is returned.
inline HRESULT Answer(const std::string& event)
{
    Note(event);
    const auto found = Results().find(event);
    if (found == Results().end())
        return S_OK;
    // FAILED holds for negative codes only. A planted S_FALSE is returned without error info,
    // which lets a test tell "did not load" from a call that failed.
    if (FAILED(found->second))
        SetErrorInfo(FailureText, "Fake");
    return found->second;
}

// Only LoadFormats is needed for a start; the other methods refuse, so a test that came to depend
// on them would get E_NOTIMPL.
class FakeCitManager final : public CComObjectRoot<ICitManager> {
public:
    FakeCitManager() { Note("create CitManager"); }
    ~FakeCitManager() override { Note("release CitManager"); }
    HRESULT LoadFormats(const std::string&, ITemplates* templates) override
    {
        // A null `templates` gives E_POINTER and no event, so the event's presence proves that the
        // manager passed its templates object on.
        return templates ? Answer("CitManager.LoadFormats") : E_POINTER;
    }
    HRESULT GetFormats(ICitFormats**) override { return E_NOTIMPL; }
    HRESULT GetFormatByName(const std::string&, ICitFormat**) override { return E_NOTIMPL; }
    HRESULT GetFormatById(const GUID&, ICitFormat**) override { return E_NOTIMPL; }
    HRESULT ChooseFormat(std::int32_t, GUID*) override { return E_NOTIMPL; }
    HRESULT ShowManager(std::int32_t) override { return E_NOTIMPL; }
    HRESULT FormatRecord(ILIRecord*, const GUID&, std::int32_t, Variant*) override { return E_NOTIMPL; }
    HRESULT FormatRecords(ILIRecordCollection*, const GUID&, std::int32_t, Variant*) override { return E_NOTIMPL; }
};

// Receives the program folder and the templates from the manager and keeps neither; what counts is
// that both calls arrive, and in which order.
class FakeImportManage final : public CComObjectRoot<IImportManage> {
public:
    FakeImportManage() { Note("create ImportManage"); }
    ~FakeImportManage() override { Note("release ImportManage"); }
    HRESULT SetProgramFolder(const std::string& folder) override
    {
        // The folder becomes part of the event, so a wrong path shows as a difference in the list.
        // It also becomes part of the key: a result planted here must be listed with the folder in
        // its text.
        return Answer("ImportManage.SetProgramFolder " + folder);
    }
    HRESULT SetTemplates(ITemplates* templates) override
    {
        return templates ? Answer("ImportManage.SetTemplates") : E_POINTER;
    }
    HRESULT ShowFilterManager(HWND) override { return E_NOTIMPL; }
    HRESULT CreateTask(const Variant&, IUserTable*, IPluginTask**) override { return E_NOTIMPL; }
    HRESULT FindImportFilter(const std::string&, IPlugin**) override { return E_NOTIMPL; }
    HRESULT GetPlugin(const GUID&, IPlugin**) override { return E_NOTIMPL; }
    HRESULT GetPlugins(IUnknownCollection**) override { return E_NOTIMPL; }
};

// Like the import fake, but it also takes the citation manager, so its events show that the
// manager had one to hand over by then.
class FakeExportManage final : public CComObjectRoot<IExportManage> {
public:
    FakeExportManage() { Note("create ExportManage"); }
    ~FakeExportManage() override { Note("release ExportManage"); }
    HRESULT SetProgramFolder(const std::string& folder) override
    {
        return Answer("ExportManage.SetProgramFolder " + folder);
    }
    HRESULT SetTemplates(ITemplates* templates) override
    {
        return templates ? Answer("ExportManage.SetTemplates") : E_POINTER;
    }
    HRESULT SetCitManager(ICitManager* citManager) override
    {
        // As with the templates, a missing citation manager is refused without an event.
        return citManager ? Answer("ExportManage.SetCitManager") : E_POINTER;
    }
    HRESULT GetFormats(IUnknownCollection**) override { return E_NOTIMPL; }
    HRESULT Export(IClientConnector*, IUserTable*) override { return E_NOTIMPL; }
};

// Wraps the engine's object and can fail a call in its place. It holds a reference to `real_` for
// its whole life, so the real object lasts at least as long as the fake.
class FakeSysTable final : public CComObjectRoot<ISysTable> {
public:
    explicit FakeSysTable(CComPtr<ISysTable> real) : real_(std::move(real)) { Note("create SysTable"); }
    ~FakeSysTable() override { Note("release SysTable"); }
    HRESULT LoadDataFiles(const std::string& journals, const std::string& headings) override
    {
        // A planted failure returns before the real object is asked, so no data is loaded. With
        // any success code the real call follows and its result is the one the manager sees; a
        // planted S_FALSE would therefore be lost here.
        const HRESULT hr = Answer("SysTable.LoadDataFiles");
        return FAILED(hr) ? hr : real_->LoadDataFiles(journals, headings);
    }
    HRESULT GetJournalDatabase(IUnknown** database) override
    {
        const HRESULT hr = Answer("SysTable.GetJournalDatabase");
        return FAILED(hr) ? hr : real_->GetJournalDatabase(database);
    }
    // Passed on without an event, so a read of this database does not show in the expected lists.
    HRESULT GetMeshDatabase(IUnknown** database) override { return real_->GetMeshDatabase(database); }

private:
    CComPtr<ISysTable> real_;
};

// Only Load and GetTemplate leave events; the other calls go straight to the real object, and a
// test checks them by their effect on the template file.
class FakeTemplates final : public CComObjectRoot<ITemplates> {
public:
    explicit FakeTemplates(CComPtr<ITemplates> real) : real_(std::move(real)) { Note("create Templates"); }
    ~FakeTemplates() override { Note("release Templates"); }
    HRESULT Load(const Variant& path) override
    {
        // Uses Note and not Answer, so Results cannot make this call fail. A test gets a failure
        // by giving the real object a file it rejects.
        Note("Templates.Load");
        return real_->Load(path);
    }
    HRESULT Reload(const Variant& path) override { return real_->Reload(path); }
    HRESULT Save(const Variant& path) override { return real_->Save(path); }
    HRESULT GetCount(std::int32_t* count) override { return real_->GetCount(count); }
    HRESULT GetItem(const Variant& index, ITemplate** item) override { return real_->GetItem(index, item); }
    HRESULT GetTemplate(const Variant& guid, ITemplate** item) override
    {
        // The argument is written out only if it is a string. For another variant type the event
        // ends after the blank, because StringValue is asked for only when the type is VT_BSTR.
        Note("Templates.GetTemplate " + (guid.Type() == VT_BSTR ? guid.StringValue() : std::string()));
        return real_->GetTemplate(guid, item);
    }
    HRESULT Add(const std::string& name, ITemplate** item) override { return real_->Add(name, item); }
    HRESULT AddTemplate(ITemplate* source, ITemplate** copy) override { return real_->AddTemplate(source, copy); }

private:
    CComPtr<ITemplates> real_;
};

// A literature database that has a name, a file path and, when given, a
// connection; every other operation is not there.
class FakeUserTable final : public CComObjectRoot<IUserTable> {
public:
    // Leaves no "create" event, unlike the components, because the tests make the databases
    // themselves. Without the third argument the connection stays empty.
    FakeUserTable(std::string name, std::string path, CComPtr<IUnknown> connection = {})
        : name_(std::move(name)), path_(std::move(path)), connection_(std::move(connection))
    {
    }
    // The name in the event tells which of two databases went when one replaces the other.
    ~FakeUserTable() override { Note("release Database " + name_); }
    const std::string& Name() const { return name_; }

    HRESULT Open(const std::string& path, const std::string&) override
    {
        // Opens no file: it only remembers the path, which GetFilePath then returns. The second
        // argument is ignored.
        path_ = path;
        return S_OK;
    }
    // Having no connection is not an error here: the result is S_OK with a null pointer, so the
    // caller has to test the pointer as well as the code.
    HRESULT GetConnection(IUnknown** connection) override
    {
        *connection = connection_.Get();
        // The caller receives a reference of its own, by the COM rule for out parameters. Without
        // AddRef its later Release would take away the reference that `connection_` holds.
        if (*connection)
            (*connection)->AddRef();
        return S_OK;
    }
    HRESULT GetFilePath(std::string* path) override
    {
        *path = path_;
        return S_OK;
    }

    // The rest only completes the interface so that the class can be instantiated. These methods
    // do not touch their out parameters, so a caller must not read them after E_NOTIMPL.
    HRESULT CheckPassword(const std::string&, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetName(std::string*) override { return E_NOTIMPL; }
    HRESULT PutName(const std::string&) override { return E_NOTIMPL; }
    HRESULT GetNamedValue(const std::string&, std::string*) override { return E_NOTIMPL; }
    HRESULT SetNamedValue(const std::string&, const std::string&) override { return E_NOTIMPL; }
    HRESULT GetSysinfoText(const std::string&, std::int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT SetSysinfoText(const std::string&, std::int32_t, const std::string&) override { return E_NOTIMPL; }
    HRESULT GetRootFolder(ILIFolder**) override { return E_NOTIMPL; }
    HRESULT GetBuiltInFolder(std::int32_t, ILIFolder**) override { return E_NOTIMPL; }
    HRESULT GetFolder(std::int32_t, ILIFolder**) override { return E_NOTIMPL; }
    HRESULT IsSpecialFolder(std::int32_t, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetSpecialFolders(IUnknownCollection**) override { return E_NOTIMPL; }
    HRESULT FolderHasRecords(std::int32_t, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CopyFolder(std::int32_t, std::int32_t, std::int32_t) override { return E_NOTIMPL; }
    HRESULT MergeFolder(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
    HRESULT ClearRecycleBin() override { return E_NOTIMPL; }
    HRESULT GetRecord(std::int32_t, ILIFolder*, ILIRecord**) override { return E_NOTIMPL; }
    HRESULT QueryRecords(const std::string&, const std::string&, std::int32_t, ILIRecordCollection**) override { return E_NOTIMPL; }
    HRESULT GetRecordFolders(std::int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT SetReadStatus(const std::string&, std::int32_t) override { return E_NOTIMPL; }
    HRESULT MoveRecords(const std::string&, std::int32_t, std::int32_t) override { return E_NOTIMPL; }
    HRESULT CopyRecords(const std::string&, std::int32_t, std::int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT LinkRecords(const std::string&, std::int32_t) override { return E_NOTIMPL; }
    HRESULT DeleteRecords(const std::string&, std::int32_t, std::int32_t) override { return E_NOTIMPL; }
    HRESULT RestoreRecords(const std::string&, std::int32_t) override { return E_NOTIMPL; }
    HRESULT UnlinkFavourites(const std::string&, std::string*) override { return E_NOTIMPL; }
    HRESULT AddAdjunct(std::int32_t, std::int32_t, const std::string&, const Variant&, const std::string&, std::int32_t, ILIAdjunct**) override { return E_NOTIMPL; }
    HRESULT AddClassLabel(const std::string&, std::int32_t, IClassLabel**) override { return E_NOTIMPL; }
    HRESULT GetClassLabels(IUnknownCollection**) override { return E_NOTIMPL; }
    HRESULT DeleteClassLabel(std::int32_t) override { return E_NOTIMPL; }
    HRESULT HasClassLabel(std::int32_t, std::int32_t, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetClassLabelUsage(std::int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT GetClassLabelRecordCount(std::int32_t, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT RenameClassLabel(const std::string&, const std::string&) override { return E_NOTIMPL; }
    HRESULT RenameClassLabelById(std::int32_t, const std::string&) override { return E_NOTIMPL; }
    HRESULT GetClassLabelText(std::int32_t, const std::string&, std::string*) override { return E_NOTIMPL; }
    HRESULT NewAutoUpdateRow(IAutoUpdateRow**) override { return E_NOTIMPL; }
    HRESULT GetAutoUpdateRows(IUnknownCollection**) override { return E_NOTIMPL; }
    HRESULT ExistsUpdateTask(const std::string&, const std::string&, std::int32_t, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT NewUpdateHistoryRow(IUpdateHistoryRow**) override { return E_NOTIMPL; }
    HRESULT GetUpdateHistory(const std::string&, IUnknownCollection**) override { return E_NOTIMPL; }
    HRESULT NewAppeal(IAppeal**) override { return E_NOTIMPL; }
    HRESULT GetAppeals(IUnknownCollection**) override { return E_NOTIMPL; }
    HRESULT HasFullTextRequest(std::int32_t, VARIANT_BOOL*) override { return E_NOTIMPL; }

private:
    std::string name_;
    std::string path_;
    CComPtr<IUnknown> connection_;
};

// A class object that makes its objects with `make`; an empty `make` fails
// every creation as an unregistered class would.
class FakeFactory final : public CComObjectRoot<IClassFactory> {
public:
    // The function is kept for the factory's whole life, so state captured in it, such as a
    // counter, carries over from one creation to the next.
    explicit FakeFactory(std::function<CComPtr<IUnknown>()> make) : make_(std::move(make)) {}
    // Clears the out parameter first, so a refused creation leaves null behind. The first
    // argument, the outer object for aggregation, is ignored.
    HRESULT CreateInstance(IUnknown*, const IID& iid, void** object) override
    {
        *object = nullptr;
        if (!make_)
            return REGDB_E_CLASSNOTREG;
        // The pointer `make_` returns is a temporary that lives to the end of this statement.
        // QueryInterface has given the caller its own reference by then, so the object stays; if
        // it lacks the interface, the object ends here and its release is noted.
        return make_()->QueryInterface(iid, object);
    }
    HRESULT LockServer(bool) override { return S_OK; }

private:
    std::function<CComPtr<IUnknown>()> make_;
};

} // namespace SysManagerFakes
