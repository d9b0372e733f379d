/*
 * Runs imports into a database, either by reading a source through an import filter or by letting
 * a search plug-in find the records. A run opens a RunScope, which resets the last run's results;
 * filters then go through RunImport or RunConfirmed, search plug-ins through RunSearch, and
 * committed work ends in Stored, which keeps the new ids and reports losses. What a filter reads
 * comes from the named values, put there beforehand or filled in from a window. mutex_ guards the
 * shared state and is not recursive, so code that holds it must not call a task method that locks
 * it.
 */
#include "FolIO/importmanage/PluginTask.h"

#include "FolIO/Collections.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/IdList.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/importmanage/DatabaseImport.h"
#include "FolIO/importmanage/IORecord.h"
#include "FolIO/importmanage/IORecordset.h"
#include "FolIO/importmanage/ImportSource.h"
#include "FolIO/importmanage/PdfUpdate.h"
#include "FolIO/importmanage/TargetFolder.h"
#include "FolIO/plugin/ISearchSetting.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/Guid.h"
#include "Platform/MemoryStream.h"
#include "SRC/ErrorManager.h"

namespace FolIO {

namespace {

constexpr const char* kPluginTaskSource = "PluginTask";
// A report of a partly failed import names this many problems; a file with
// a broken tag on every record would otherwise fill a message box.
constexpr std::size_t kReportedIssues = 20;

bool IsTaskMode(std::int32_t mode)
{
    return mode == kTaskModeImport || mode == kTaskModeAutoUpdate || mode == kTaskModeJournalArticles;
}

// The problems that cost data and the guesses the user is told of (the
// code page of the file), as one text for the user; empty when the import
// lost nothing and guessed nothing.
std::string LossReport(std::size_t stored, const std::vector<ImportIssue>& issues, std::size_t unlistedLosses)
{
    // With 40 records stored, 25 losses kept and 5 unlisted, the text says 30 losses, names the
    // first 20, adds an ellipsis line and ends with the told guesses. With guesses alone it gives
    // the count of records and the guesses.
    std::vector<const ImportIssue*> losses;
    std::string told;
    for (const ImportIssue& issue : issues) {
        if (issue.loss == ImportLoss::Lost)
            losses.push_back(&issue);
        else if (issue.told)
            told += "\n" + issue.Text();
    }
    const std::size_t lost = losses.size() + unlistedLosses;
    if (lost == 0)
        return told.empty() ? std::string() : "导入了" + std::to_string(stored) + "条题录。" + told;
    std::string text = "导入了" + std::to_string(stored) + "条题录，有" + std::to_string(lost) + "处内容没有导入：";
    for (std::size_t i = 0; i < losses.size() && i < kReportedIssues; ++i)
        text += "\n" + losses[i]->Text();
    if (lost > kReportedIssues)
        text += "\n……";
    return text + told;
}

// Dereferences result.error, so callers come here only after result.Failed() was true. The guesses
// are added because a wrong one, such as the code page, may explain the failure.
[[noreturn]] void FailedRead(const ImportSource& source, const ImportResult& result)
{
    std::string text = source.Name() + "无法导入，没有导入任何题录：" + result.error->Text();
    for (const ImportIssue& issue : result.warnings)
        if (issue.told)
            text += "\n" + issue.Text();
    throw CComError(E_FAIL, text);
}

} // namespace

// The constructor clears what the last run left, including a Cancel that came before this run
// began. The destructor, which also runs when an exception ends the run, drops only running_, so
// the ids and records stay readable until the next run.
class PluginTask::RunScope {
public:
    explicit RunScope(PluginTask& task) : task_(task)
    {
        std::lock_guard lock(task_.mutex_);
        task_.running_ = true;
        task_.importedInRun_ = false;
        task_.importedIds_.clear();
        task_.resultRecords_ = nullptr;
        task_.cancel_ = false;
    }
    ~RunScope()
    {
        std::lock_guard lock(task_.mutex_);
        task_.running_ = false;
    }
    // A copy's destructor would mark the run as ended while it is still going on.
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    PluginTask& task_;
};

// The members are initialised in the order the class declares them: filter_ and search_ are worked
// out from manage_ and plugin_, which must come first. They use the members and not the
// parameters, which have been moved from by then.
PluginTask::PluginTask(CComPtr<ImportManage> manage, CComPtr<IPlugin> plugin, IUserTable* database)
    : manage_(std::move(manage)),
      plugin_(std::move(plugin)),
      filter_(manage_->FilterOf(plugin_)),
      search_(plugin_.QueryInterface<IImportPlugin>()),
      database_(database),
      mode_(kTaskModeImport)
{
    if (plugin_ && !filter_ && !search_)
        throw CComError(E_INVALIDARG, "这个插件既不是导入过滤器，也不是检索插件");
}

void PluginTask::Restore(const SavedTask& saved)
{
    // Checked before anything is changed, so a saved task with an unknown mode leaves this one as
    // it was.
    if (!IsTaskMode(saved.mode))
        throw CComError(E_INVALIDARG, "保存的导入任务已损坏或不是导入任务");
    CComPtr<ILIFolder> target;
    if (database_ && saved.targetFolder != 0) {
        ThrowIfFailed(database_->GetFolder(saved.targetFolder, &target), IUserTable::kIID);
        // Only a target refused by the check is forgiven. A failing GetFolder call stands outside
        // the try and ends the restore.
        try {
            if (target)
                CheckImportTarget(target, database_, TakesRoot());
        } catch (const CComError&) {
            target = nullptr;
        }
    }
    {
        std::lock_guard lock(mutex_);
        mode_ = saved.mode;
        values_ = saved.values;
        target_ = target;
    }
    // The plug-in is handed `this` and may read values from it, so its part is loaded after they
    // are in place and with the mutex free.
    if (search_ && !saved.pluginPart.empty())
        ThrowIfFailed(search_->LoadPolicy(CMemoryStream::Create(saved.pluginPart), this), IImportPlugin::kIID);
}

HRESULT PluginTask::GetPlugin(IPlugin** plugin)
{
    if (!plugin)
        return E_POINTER;
    plugin_.CopyTo(plugin);
    return plugin_ ? S_OK : S_FALSE;
}

HRESULT PluginTask::GetDatabase(IUserTable** database)
{
    if (!database)
        return E_POINTER;
    const CComPtr<IUserTable> held = Database();
    held.CopyTo(database);
    return held ? S_OK : S_FALSE;
}

HRESULT PluginTask::GetTargetFolder(ILIFolder** folder)
{
    if (!folder)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    target_.CopyTo(folder);
    return target_ ? S_OK : S_FALSE;
}

HRESULT PluginTask::SetTargetFolder(ILIFolder* folder)
{
    return EngineCall(kPluginTaskSource, [&] {
        CComPtr<IUserTable> database = Database();
        // A task without a database takes over the folder's own. A null folder clears the target
        // but keeps the database, and ImportFolder then falls back to the default folder.
        if (folder) {
            CheckImportTarget(folder, database, TakesRoot());
            if (!database)
                ThrowIfFailed(folder->GetDatabase(&database), ILIFolder::kIID);
        }
        std::lock_guard lock(mutex_);
        target_ = folder;
        database_ = database;
        return S_OK;
    });
}

HRESULT PluginTask::GetImportedCount(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *count = static_cast<std::int32_t>(importedIds_.size());
    return S_OK;
}

HRESULT PluginTask::GetValue(const std::string& name, Variant* value)
{
    if (!value)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    // An unknown name gives an empty Variant and S_OK, so a caller cannot tell it from an empty
    // value. PutValue matches this by erasing the entry when it is given an empty one.
    const auto it = values_.find(name);
    *value = it == values_.end() ? Variant() : it->second;
    return S_OK;
}

HRESULT PluginTask::PutValue(const std::string& name, const Variant& value)
{
    std::lock_guard lock(mutex_);
    if (value.IsEmpty())
        values_.erase(name);
    else
        values_.insert_or_assign(name, value);
    return S_OK;
}

HRESULT PluginTask::GetImportManage(IImportManage** manage)
{
    if (!manage)
        return E_POINTER;
    return HandOut(manage_, manage);
}

// Takes no lock: the flag is atomic, so a cancel gets through while another thread holds the
// mutex.
HRESULT PluginTask::Cancel()
{
    cancel_ = true;
    return S_OK;
}

HRESULT PluginTask::SavePolicy(IStream* stream)
{
    return EngineCall(kPluginTaskSource, [&] {
        SavedTask saved;
        saved.pluginId = PluginIdText();
        {
            // Mode, values and target are taken under one lock so that they belong together. The
            // lock ends before the plug-in is asked for its part, because the plug-in may call
            // back into the task.
            std::lock_guard lock(mutex_);
            saved.mode = mode_;
            saved.values = values_;
            if (target_)
                ThrowIfFailed(target_->GetId(&saved.targetFolder), ILIFolder::kIID);
        }
        if (search_) {
            const auto part = CMemoryStream::Create();
            ThrowIfFailed(search_->SavePolicy(part, this), IImportPlugin::kIID);
            saved.pluginPart = part->Bytes();
        }
        TaskStream::Write(stream, saved);
        return S_OK;
    });
}

HRESULT PluginTask::PreviewRecords(std::int32_t count, IIORecordset* records, std::int32_t)
{
    const std::string selected(TaskValue::kPreviewSelected);
    // The earlier choice is erased first, so a preview that fails or ends without a choice leaves
    // no old index behind.
    PutValue(selected, Variant());
    if (!records)
        return E_INVALIDARG;
    return EngineCall(kPluginTaskSource, [&] {
        const auto shown = MakeComObject<IORecordset>(RecordsOf(records, count));
        std::int32_t index = -1;
        const HRESULT hr = ImportManage::Windows()->ChooseRecord(HWND(), shown, &index);
        ThrowIfFailed(hr, IImportWindows::kIID);
        if (hr == S_OK)
            PutValue(selected, Variant(index));
        return hr;
    });
}

HRESULT PluginTask::RunWithWindow(std::int32_t count, HWND owner, std::int32_t flag)
{
    return RunWithWindowWith(count, owner, flag, {});
}

HRESULT PluginTask::RunWithWindowWith(std::int32_t count, HWND owner, std::int32_t flag,
                                      const EngineWorkRunner& runner)
{
    // The order of the tests matters. A search plug-in goes to Run whatever the flag says, and Run
    // opens its own RunScope. A filter task, or one without a plug-in, asks for confirmation only
    // when the source is already named; without a source it falls through to the window that asks
    // for one.
    if (!search_ && NamesSource() && flag == kRunConfirmRecords)
        return EngineCall(kPluginTaskSource, [&] {
            RunScope scope(*this);
            return RunConfirmed(count, owner);
        });
    if (search_)
        return Run(count);
    if (NamesSource())
        return EngineCall(kPluginTaskSource, [&] {
            RunScope scope(*this);
            return RunImport(count, filter_, runner);
        });
    return EngineCall(kPluginTaskSource, [&] {
        const auto filters = MakeUnknownCollection();
        for (const CComPtr<ImportFilter>& filter : manage_->Filters())
            filters->Append(static_cast<IPlugin*>(filter.Get()));
        std::string file;
        GUID chosen = GUID_NULL;
        const HRESULT hr = ImportManage::Windows()->ChooseSource(owner, filters, &file, &chosen);
        ThrowIfFailed(hr, IImportWindows::kIID);
        // Returning before the RunScope is made keeps the ids and records of the previous run when
        // nothing was chosen.
        if (hr != S_OK)
            return hr;
        // The choice goes into the values, where ImportSource::FromValues looks for it. It stays
        // there, so the next run finds a named source and does not ask again.
        PutValue(std::string(TaskValue::kSourceType), Variant(kSourceFile));
        PutValue(std::string(TaskValue::kFileName), Variant(file));
        RunScope scope(*this);
        // GUID_NULL means the window named no filter, and the task's own is used, which may be
        // null.
        return RunImport(count, chosen == GUID_NULL ? filter_ : manage_->FilterOf(chosen), runner);
    });
}

bool PluginTask::TakesRoot() const
{
    return filter_ && SameGuidText(filter_->IdText(), kRalFilterId);
}

bool PluginTask::NamesSource() const
{
    // Restore takes saved values in whole, so an empty entry can be present although PutValue
    // never leaves one; it does not count as a source.
    std::lock_guard lock(mutex_);
    for (const std::string_view name : {TaskValue::kFileName, TaskValue::kContent, TaskValue::kObject})
        if (const auto it = values_.find(name); it != values_.end() && !it->second.IsEmpty())
            return true;
    return false;
}

HRESULT PluginTask::Run(std::int32_t count)
{
    return EngineCall(kPluginTaskSource, [&] {
        RunScope scope(*this);
        return search_ ? RunSearch(search_, count) : RunImport(count, filter_);
    });
}

HRESULT PluginTask::RunImport(std::int32_t count, const ImportFilter* filter, const EngineWorkRunner& runner)
{
    // Built under the lock, so no other thread can change the values between two reads of them.
    const ImportSource source = [&] {
        std::lock_guard lock(mutex_);
        return ImportSource::FromValues(values_);
    }();
    ImportResult result;
    ImportOutcome outcome;
    // The source is stored while it is read, in batches inside the one
    // transaction: an import holds a batch of records, not the file.
    const auto work = [&](const EngineWork::Progress& progress) {
        DatabaseImport import(ImportDatabase(), ImportFolder(), manage_->Templates(), source.File(), cancel_);
        ImportBatches batches(import, count, progress);
        // The sink points at a local of this lambda. It is set back to null below, before
        // `batches` goes out of scope, because `result` lives on.
        result.sink = &batches;
        try {
            source.Read(filter, manage_->Filters(), result);
            if (!result.Failed()) {
                // The last batch is usually not full and would be lost without this flush. It
                // comes before the folders are made, and both come before the commit.
                batches.Flush();
                import.MakeFolders(result.folders, false);
                import.MakeFolders(result.rootFolders, true);
            }
        } catch (const CComError& e) {
            // A cancel passes through unchanged, so the caller sees E_ABORT and not a message
            // about a failed import.
            if (e.Error() == E_ABORT)
                throw;
            throw CComError(e.Error(), source.Name() + "无法导入，没有导入任何题录：" + e.Text());
        }
        result.sink = nullptr;
        // Throwing here skips Commit, so batches already written during the read are not kept.
        if (result.Failed())
            FailedRead(source, result);
        outcome = import.Commit();
    };
    // The work fills `result` and `outcome` by reference and both are read right after this, so a
    // runner must not return before the work has ended.
    if (runner)
        runner(EngineWork{work, [this] { Cancel(); }});
    else
        work({});
    return Stored(std::move(outcome), std::move(result.warnings), result.unlistedLosses);
}

HRESULT PluginTask::RunConfirmed(std::int32_t count, HWND owner)
{
    const ImportSource source = [&] {
        std::lock_guard lock(mutex_);
        return ImportSource::FromValues(values_);
    }();
    // Read without a sink, so the records are held in memory for the window, unlike in RunImport.
    ImportResult result = source.Read(filter_, manage_->Filters());
    if (result.Failed())
        FailedRead(source, result);
    // Cut before the window opens, so the user confirms just what will be stored: with a count of
    // 10 and 25 records read, 10 are shown and 10 stored. A negative count sets no limit.
    if (count >= 0 && result.records.size() > static_cast<std::size_t>(count))
        result.records.resize(static_cast<std::size_t>(count));
    std::vector<CComPtr<IIORecord>> shown;
    for (const ImportRecord& record : result.records)
        shown.push_back(MakeComObject<IORecord>(record).Get());
    // Fetched once and used for both the name shown and the storing, so a target changed while the
    // window is open does not send the records elsewhere.
    const CComPtr<ILIFolder> folder = ImportFolder();
    std::string folderName;
    ThrowIfFailed(folder->GetName(&folderName), ILIFolder::kIID);
    const HRESULT hr =
        ImportManage::Windows()->ConfirmImport(owner, MakeComObject<IORecordset>(std::move(shown)), folderName);
    ThrowIfFailed(hr, IImportWindows::kIID);
    // Without the user's consent nothing is stored, and since the RunScope has cleared the ids,
    // the imported count is 0.
    if (hr != S_OK)
        return hr;
    try {
        DatabaseImport import(ImportDatabase(), folder, manage_->Templates(), source.File(), cancel_);
        import.Store(result.records);
        import.MakeFolders(result.folders, false);
        import.MakeFolders(result.rootFolders, true);
        return Stored(import.Commit(), std::move(result.warnings), result.unlistedLosses);
    } catch (const CComError& e) {
        if (e.Error() == E_ABORT)
            throw;
        throw CComError(e.Error(), source.Name() + "无法导入，没有导入任何题录：" + e.Text());
    }
}

HRESULT PluginTask::RunSearch(IImportPlugin* search, std::int32_t count)
{
    ThrowIfFailed(search->SearchWithSetting(this, count), IImportPlugin::kIID);
    // Checked once the plug-in has returned, whatever it reported. Records it imported before the
    // cancel stay in the database and in importedIds_.
    if (cancel_)
        throw CComError(E_ABORT, "检索已取消");
    {
        std::lock_guard lock(mutex_);
        // The plug-in has already stored records itself through ImportRecords during the search;
        // fetching and storing the selection as well could import them twice.
        if (importedInRun_)
            return S_OK;
    }
    CComPtr<IIORecordset> found;
    ThrowIfFailed(search->GetSelectedRecordset(this, count, &found), IImportPlugin::kIID);
    auto records = MakeComObject<IORecordset>(RecordsOf(found, count));
    {
        std::lock_guard lock(mutex_);
        resultRecords_ = records.Get();
    }
    // An update search stores nothing here: its records are left in resultRecords_ for the caller
    // to fetch.
    return IsRecordUpdate() ? S_OK : StoreSet(records);
}

// Within a run the ids add up: two ImportRecords calls that store 3 and 2 records leave 5 ids,
// since the first clears the list and sets importedInRun_. Outside a run each call replaces the
// list, leaving only the last 2. Problems from reading are listed before those from storing.
HRESULT PluginTask::Stored(ImportOutcome outcome, std::vector<ImportIssue> issues, std::size_t unlistedLosses)
{
    issues.insert(issues.end(), outcome.issues.begin(), outcome.issues.end());
    {
        std::lock_guard lock(mutex_);
        if (!(running_ && importedInRun_))
            importedIds_.clear();
        importedIds_.insert(importedIds_.end(), outcome.ids.begin(), outcome.ids.end());
        importedInRun_ = running_;
        // The value describes the latest import only, so it is erased when that one did not come
        // from the root.
        if (outcome.fromRoot)
            values_.insert_or_assign(std::string(TaskValue::kImportedIntoRoot),
                                     Variant(static_cast<std::int32_t>(kRootFolder)));
        else
            values_.erase(std::string(TaskValue::kImportedIntoRoot));
    }
    const std::string report = LossReport(outcome.ids.size(), issues, unlistedLosses);
    if (report.empty())
        return S_OK;
    // The report holds text from the imported file, so it is passed as an argument; a percent sign
    // in it must not be read as a format.
    SetLastErrorText("%s", report.c_str());
    SetErrorInfo(report, kPluginTaskSource);
    return S_FALSE;
}

HRESULT PluginTask::StoreSet(IIORecordset* records)
{
    std::vector<ImportRecord> converted;
    for (const CComPtr<IIORecord>& record : RecordsOf(records))
        converted.push_back(ReadIORecord(record));
    // These records come from a plug-in or caller and not from a file, hence the empty source
    // path.
    DatabaseImport import(ImportDatabase(), ImportFolder(), manage_->Templates(), {}, cancel_);
    import.Store(converted);
    return Stored(import.Commit(), {});
}

HRESULT PluginTask::GetResultRecords(std::int32_t count, IIORecordset** records)
{
    if (!records)
        return E_POINTER;
    *records = nullptr;
    return EngineCall(kPluginTaskSource, [&] {
        CComPtr<IIORecordset> held;
        if (search_) {
            // Asked before the lock is taken, because the plug-in receives `this` and may call
            // back.
            ThrowIfFailed(search_->GetSelectedRecordset(this, count, &held), IImportPlugin::kIID);
            std::lock_guard lock(mutex_);
            // An empty answer does not replace what is held. If the plug-in handed over 12 records
            // through ImportRecords and now selects none, the caller still gets those 12, up to
            // `count`.
            if (held && !RecordsOf(held, 1).empty())
                resultRecords_ = held;
            held = resultRecords_;
        } else {
            const ImportSource source = [&] {
                std::lock_guard lock(mutex_);
                return ImportSource::FromValues(values_);
            }();
            // A filter task keeps no records after a run, so the source is read again on each
            // call. Nothing is stored, and a failed read throws as in a run.
            ImportResult result = source.Read(filter_, manage_->Filters());
            if (result.Failed())
                FailedRead(source, result);
            std::vector<CComPtr<IIORecord>> made;
            for (ImportRecord& record : result.records)
                made.push_back(MakeComObject<IORecord>(std::move(record)).Get());
            held = MakeComObject<IORecordset>(std::move(made)).Get();
        }
        if (!held)
            held = MakeComObject<IORecordset>().Get();
        if (count >= 0)
            held = MakeComObject<IORecordset>(RecordsOf(held, count)).Get();
        return HandOut(held, records);
    });
}

HRESULT PluginTask::ImportRecords(IIORecordset* records)
{
    if (!records)
        return E_INVALIDARG;
    return EngineCall(kPluginTaskSource, [&] {
        {
            // Kept before storing, so the records can still be fetched when the import fails. The
            // lock must end first, since StoreSet takes it again further down.
            std::lock_guard lock(mutex_);
            resultRecords_ = records;
        }
        return StoreSet(records);
    });
}

HRESULT PluginTask::GetResultText(std::string* text)
{
    if (!text)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *text = JoinIds(importedIds_);
    return S_OK;
}

HRESULT PluginTask::SetMode(std::int32_t mode)
{
    if (!IsTaskMode(mode)) {
        SetErrorInfo("导入任务的模式只能是1、2或3：" + std::to_string(mode), kPluginTaskSource);
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    mode_ = mode;
    return S_OK;
}

HRESULT PluginTask::GetSearchSetting(IUnknown** setting)
{
    if (!setting)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    setting_.CopyTo(setting);
    return setting_ ? S_OK : S_FALSE;
}

HRESULT PluginTask::SetSearchSetting(IUnknown* setting)
{
    std::lock_guard lock(mutex_);
    setting_ = setting;
    return S_OK;
}

HRESULT PluginTask::SetDatabase(IUserTable* database)
{
    return EngineCall(kPluginTaskSource, [&] {
        std::lock_guard lock(mutex_);
        // Compared by path and not by pointer: another object for the same database keeps the
        // target. A different database, or none on either side, clears it, because a folder
        // belongs to one database.
        if (target_ && (!database || !database_ || DatabasePath(database) != DatabasePath(database_)))
            target_ = nullptr;
        database_ = database;
        return S_OK;
    });
}

HRESULT PluginTask::RunPdfUpdate()
{
    return EngineCall(kPluginTaskSource, [&] {
        if (!filter_ || !SameGuidText(filter_->IdText(), kPdfFilterId))
            throw CComError(E_INVALIDARG, "只有PDF导入任务能从PDF全文更新题录");
        const CComPtr<IUserTable> database = Database();
        if (!database)
            throw CComError(E_UNEXPECTED, "导入任务没有数据库");
        Variant ids;
        GetValue(std::string(TaskValue::kPdfUpdateId), &ids);
        // Gets only the database, the reader and the ids of existing records. No RunScope is
        // opened, so the imported ids of the last run stay as they are.
        return PdfUpdate(database, filter_->Reader()).Run(ids);
    });
}

HRESULT PluginTask::QueryService(const GUID& service, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    std::lock_guard lock(mutex_);
    // The search setting is the one service offered. Whether it supports `iid` is left to its own
    // QueryInterface, whose result is returned.
    if (service != ISearchSetting::kIID || !setting_)
        return E_NOINTERFACE;
    return setting_->QueryInterface(iid, object);
}

HRESULT PluginTask::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == IPluginTask::kIID ? S_OK : S_FALSE;
}

CComPtr<ILIFolder> PluginTask::ImportFolder() const
{
    CComPtr<IUserTable> database;
    {
        // The lock covers only the choice between target and database; the database is called
        // after it is released.
        std::lock_guard lock(mutex_);
        if (target_)
            return target_;
        database = database_;
    }
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(database->GetFolder(kDefaultImportFolder, &folder), IUserTable::kIID);
    if (!folder)
        throw CComError(E_FAIL, "数据库中没有默认的导入文件夹");
    return folder;
}

CComPtr<IUserTable> PluginTask::ImportDatabase() const
{
    CComPtr<IUserTable> database = Database();
    if (!database)
        throw CComError(E_UNEXPECTED, "导入任务没有数据库");
    return database;
}

CComPtr<IUserTable> PluginTask::Database() const
{
    std::lock_guard lock(mutex_);
    return database_;
}

bool PluginTask::IsRecordUpdate() const
{
    std::lock_guard lock(mutex_);
    const auto it = values_.find(TaskValue::kSearchType);
    // A missing value, or one that gives no integer, leaves `type` empty. That equals neither
    // constant, so the search counts as an ordinary one and its records are stored.
    const auto type = it == values_.end() ? std::nullopt : IntegerOfVariant(it->second);
    return type == kSearchUpdateFromList || type == kSearchUpdateInBackground;
}

// A task without a plug-in gives an empty text, which SavePolicy writes as the plug-in id.
std::string PluginTask::PluginIdText() const
{
    if (filter_)
        return filter_->IdText();
    if (!plugin_)
        return {};
    GUID id;
    ThrowIfFailed(plugin_->get_ID(&id), IPlugin::kIID);
    return FormatGuid(id);
}

} // namespace FolIO
