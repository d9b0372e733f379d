/*
 * Runs one online periodical search for a plug-in task, from the task's setting to the import of
 * the found records. Search starts a driver, whose reports come back through OnTotal and
 * OnPageRecords; records are kept in a map by serial number, and the chosen ones are gathered into
 * one recordset for the task. While a collection is on, ContinueAfterPage and GoToPage pass
 * control to each other until FinishCollection ends the walk. The mutex guards the plain state and
 * is released before calls to windows, driver or task that may come back here; driver_ and
 * windows_ are used without it. The setting must be given before Search, which otherwise starts
 * nothing.
 */
#include "Perioscan/PerioscanSearch.h"

#include "FolIO/IUserTable.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/importmanage/IORecordset.h"
#include "FolIO/plugin/TaskValues.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PerioscanPlugin.h"
#include "Perioscan/QueryBuilder.h"
#include "Perioscan/RecordPage.h"
#include "Perioscan/RecordUpdate.h"
#include "Perioscan/UiThread.h"
#include "Platform/ClassRegistry.h"
#include "Platform/MemoryStream.h"
#include "SRC/Download.h"
#include "SRC/TraceLog.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <thread>

#include <wx/app.h>

namespace Perioscan {

namespace {

// The folder chooser's options for a target folder (the engine's value).
constexpr std::int32_t kTargetFolderOptions = 0x10008;
// A record page is a few kilobytes; anything near this is not one.
constexpr std::uint64_t kMaxRecordPageBytes = std::uint64_t{2} << 20;
constexpr std::chrono::milliseconds kRecordPageDeadline{30000};

// Guards the wait limits, which are replaced and read as one whole copy, so a reader can't see
// half of a change.
std::mutex waitsMutex;
SearchWaits waits;

// Built at the first call, so a factory registered while other files' statics are being set up
// finds it ready. Callers hold factoryMutex while they use the reference.
PeriodicalDriverFactory& DriverFactory()
{
    static PeriodicalDriverFactory factory;
    return factory;
}

SearchWindowsFactory& WindowsFactory()
{
    static SearchWindowsFactory factory;
    return factory;
}

// Guards both factories, for the time of a copy or a replacement but not while a factory runs.
std::mutex factoryMutex;

// The text of a task value without blanks at either end: "  Cell \r\n" gives "Cell". A null task,
// an unset value and a value of another type all give an empty string.
std::string TextValue(IPluginTask* task, std::string_view name)
{
    Variant value;
    if (task)
        task->GetValue(std::string(name), &value);
    if (value.Type() != VT_BSTR)
        return {};
    std::string text = value.StringValue();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Cutting the end first turns an all-blank text into an empty one, so the scan from the front
    // stops at once.
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    return text.substr(first);
}

// Accepts integer types alone: a text "2" or a floating 2.0 gives nothing, and putref_Setting then
// leaves the mode as it was.
std::optional<int> IntegerValue(const Variant& value)
{
    switch (value.Type()) {
    case VT_I2:
    case VT_I4:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        if (const auto number = value.ToInt32())
            return *number;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The page bytes of a record link, downloaded off the user-interface thread
// with the record page's bounds; nothing when the download failed (its
// trace record says why).
std::optional<std::string> DownloadRecordPage(const std::string& url)
{
    // Keeps its own copy of the address, and a fresh download and stream per call, so it can run
    // on this thread or on the worker.
    const auto fetch = [url]() -> std::optional<std::string> {
        CDownload download;
        download.SetMaxBodyBytes(kMaxRecordPageBytes);
        download.SetDeadline(kRecordPageDeadline);
        auto stream = CMemoryStream::Create();
        if (!download.DownloadToStream(url, stream.Get()))
            return std::nullopt;
        const std::vector<std::uint8_t>& bytes = stream->Bytes();
        std::string page(bytes.begin(), bytes.end());
        // The page is taken as one byte string, up to its first zero byte.
        if (const std::size_t zero = page.find('\0'); zero != std::string::npos)
            page.resize(zero);
        return page;
    };
    // Off the user-interface thread, or without an application object, there are no events to keep
    // going, so the download may simply block.
    if (!OnUiThread() || !wxTheApp)
        return fetch();
    // The worker writes the page before it sets the flag, and this thread reads the page after the
    // join. Both locals are captured by reference, so the join must come before the return.
    std::optional<std::string> page;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        page = fetch();
        done = true;
    });
    // Keeps the windows alive during the download. Other user-interface events are handled in
    // here, so state may have changed by the time this returns.
    while (!done)
        PumpUiEvents();
    worker.join();
    return page;
}

} // namespace

// Builds the sentence shown to the user. The scheme and the closing slashes are cut from the site,
// leaving the bare name; an empty cause is replaced by the general text for an unreadable site.
std::string SiteFailureText(const std::string& site, const std::string& cause)
{
    std::string name = site;
    for (const char* scheme : {"http://", "https://"})
        if (name.starts_with(scheme))
            name.erase(0, std::char_traits<char>::length(scheme));
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return "对不起，从期刊网站“" + name + "”下载失败：" + (cause.empty() ? kSiteUnreadableText : cause) + "。请重试。";
}

void SetSearchWaits(const SearchWaits& given)
{
    std::lock_guard lock(waitsMutex);
    waits = given;
}

SearchWaits GetSearchWaits()
{
    std::lock_guard lock(waitsMutex);
    return waits;
}

// Counts for drivers made from now on; one already running is left alone.
void SetPeriodicalDriverFactory(PeriodicalDriverFactory factory)
{
    std::lock_guard lock(factoryMutex);
    DriverFactory() = std::move(factory);
}

// Copies the factory under the lock and calls it outside, so a factory may itself set factories
// without blocking on the mutex. With none registered the result is null, and StartDriver reports
// failure.
std::unique_ptr<IPeriodicalDriver> MakePeriodicalDriver()
{
    PeriodicalDriverFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = DriverFactory();
    }
    return factory ? factory() : nullptr;
}

void SetSearchWindowsFactory(SearchWindowsFactory factory)
{
    std::lock_guard lock(factoryMutex);
    WindowsFactory() = std::move(factory);
}

// Works as MakePeriodicalDriver does; a null result makes the window-creating calls return E_FAIL.
std::unique_ptr<ISearchWindows> MakeSearchWindows(PerioscanSearch& search)
{
    SearchWindowsFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = WindowsFactory();
    }
    return factory ? factory(search) : nullptr;
}

// The task's update id, with 0 standing for no update. ImportChosen and ContinueAfterPage test it
// against 0, so whatever can't be read as a number counts as an ordinary search.
std::uint32_t UpdateIdOf(IPluginTask* task)
{
    Variant value;
    if (task)
        task->GetValue(std::string(TaskValue::kUpdateId), &value);
    switch (value.Type()) {
    case VT_EMPTY:
        return 0;
    case VT_R4:
    case VT_R8:
        // The range is checked before the cast because converting an out-of-range floating value
        // to an integer is undefined. 7.9 becomes 7; -1, infinity and NaN become 0.
        return std::isfinite(value.DoubleValue()) && value.DoubleValue() >= 0 && value.DoubleValue() <= UINT32_MAX
                   ? static_cast<std::uint32_t>(value.DoubleValue())
                   : 0;
    default:
        break;
    }
    // Keeps the low 32 bits: a signed -1 becomes 4294967295, which is not 0 and so counts as an
    // update id.
    if (const auto number = value.ToInt64())
        return static_cast<std::uint32_t>(*number);
    if (value.Type() == VT_BSTR) {
        const std::string& text = value.StringValue();
        std::uint32_t number = 0;
        const char* end = text.data() + text.size();
        // The whole text has to be digits that fit 32 bits: "12" gives 12, while "12a", an empty
        // text and "4294967296" fall through to 0.
        if (const auto [stop, error] = std::from_chars(text.data(), end, number); error == std::errc() && stop == end)
            return number;
    }
    return 0;
}

PerioscanSearch::PerioscanSearch() = default;

PerioscanSearch::~PerioscanSearch()
{
    // The host normally ends the search with Destroy; a search released
    // without it still stops its driver and its windows.
    if (HasUiObjects())
        RunOnUiThread([this] {
            // The driver stops first, since its reports reach the windows that go next.
            CloseDriver();
            if (windows_)
                windows_->DestroyWindows();
            // Released here so the object ends on the user-interface thread and not with the other
            // members on the releasing thread.
            windows_.reset();
        }, GetSearchWaits().searchLimit);
}

// Tells any thread whether a driver or windows were ever made, without touching those pointers.
// Nothing here clears the flag, so it stays true after they are gone.
bool PerioscanSearch::HasUiObjects() const
{
    std::lock_guard lock(mutex_);
    return uiObjects_;
}

void PerioscanSearch::NoteUiObjects()
{
    std::lock_guard lock(mutex_);
    uiObjects_ = true;
}

// --- state ----------------------------------------------------------------

IPluginTask* PerioscanSearch::Task() const
{
    std::lock_guard lock(mutex_);
    // The pointer carries no reference of its own: it lasts while task_ holds the task.
    return task_.Get();
}

void PerioscanSearch::SetMode(int mode)
{
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

int PerioscanSearch::Mode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

void PerioscanSearch::SetRecordLimit(int limit)
{
    std::lock_guard lock(mutex_);
    recordLimit_ = limit;
}

int PerioscanSearch::RecordLimit() const
{
    std::lock_guard lock(mutex_);
    return recordLimit_;
}

// Switches the walk through the pages on or off; with it off, ContinueAfterPage returns at once
// and the user does the paging.
void PerioscanSearch::SetCollectAll(bool collectAll)
{
    std::lock_guard lock(mutex_);
    collectAll_ = collectAll;
}

// Lets a collection go past the page it asked for even when the task has an update id.
void PerioscanSearch::SetUnattended(bool unattended)
{
    std::lock_guard lock(mutex_);
    unattended_ = unattended;
}

// Affects records that arrive later; those already in the map keep their own choice, which
// SetChosen changes.
void PerioscanSearch::SetImportAll(bool importAll)
{
    std::lock_guard lock(mutex_);
    importAll_ = importAll;
}

// A serial not in the map is ignored, so a choice can't be made for a page that has not arrived.
void PerioscanSearch::SetChosen(int serial, bool chosen)
{
    std::lock_guard lock(mutex_);
    if (const auto entry = recordMap_.find(serial); entry != recordMap_.end())
        entry->second.chosen = chosen;
}

int PerioscanSearch::Total() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

int PerioscanSearch::PageCount() const
{
    std::lock_guard lock(mutex_);
    return pageCount_;
}

int PerioscanSearch::CurrentPage() const
{
    std::lock_guard lock(mutex_);
    return currentPage_;
}

// Copies the page's entries under the lock, so the caller can use them while new pages arrive. A
// page not read yet gives an empty list, a short last page fewer entries.
std::vector<RecordMapEntry> PerioscanSearch::PageEntries(int page) const
{
    std::lock_guard lock(mutex_);
    std::vector<RecordMapEntry> entries;
    const int first = FirstSerialOfPage(page);
    for (auto entry = recordMap_.lower_bound(first);
         entry != recordMap_.end() && entry->first < first + kRecordsPerPage; ++entry)
        entries.push_back(entry->second);
    return entries;
}

HWND PerioscanSearch::HostPage() const
{
    std::lock_guard lock(mutex_);
    return hostPage_;
}

HWND PerioscanSearch::ResultWindow() const
{
    std::lock_guard lock(mutex_);
    return resultWindow_;
}

// Makes the windows at the first call. If none could be made, the next call tries again; once
// made, they are noted so that Cancel and Destroy know to go to the user-interface thread.
ISearchWindows* PerioscanSearch::Windows()
{
    if (!windows_) {
        windows_ = MakeSearchWindows(*this);
        if (windows_)
            NoteUiObjects();
    }
    return windows_.get();
}

// The last page a collection reads; the caller holds the mutex. With 8 pages of ten and a limit of
// 35, 35 is below 80, so the result is (35 + 9) / 10 = 4. A limit of 0 gives page 0, so no further
// page is read.
int PerioscanSearch::LastPageLocked() const
{
    int last = pageCount_;
    // The limit compares without sign: -1 sets no bound.
    const auto limit = static_cast<std::uint32_t>(recordLimit_);
    if (limit < static_cast<std::uint32_t>(last) * kRecordsPerPage)
        last = static_cast<int>((limit + kRecordsPerPage - 1) / kRecordsPerPage);
    return last;
}

// --- what the driver reports ---------------------------------------------

void PerioscanSearch::OnTotal(int total)
{
    bool nothingToCollect = false;
    int pages = 0;
    {
        std::lock_guard lock(mutex_);
        total_ = total;
        // Rounds up: 95 hits make (95 + 9) / 10 = 10 pages. Zero or a negative total makes none.
        pageCount_ = total > 0 ? (total + kRecordsPerPage - 1) / kRecordsPerPage : 0;
        pages = pageCount_;
        if (total > 0)
            currentPage_ = 1;
        nothingToCollect = total <= 0 && collectAll_;
    }
    // Uses the windows already there and doesn't call Windows(), so a search without windows
    // doesn't create them just to show a count.
    if (ISearchWindows* windows = windows_.get())
        windows->ShowCount(total, pages);
    // No page will come: a collection ends here instead of waiting for one.
    if (nothingToCollect)
        FinishCollection();
}

void PerioscanSearch::OnPageRecords(int page, IIORecordset* records)
{
    std::vector<CComPtr<IIORecord>> arrived;
    std::int32_t count = 0;
    if (records)
        records->get_Count(&count);
    for (std::int32_t index = 0; index < count; ++index) {
        CComPtr<IUnknown> item;
        records->get_Item(index, &item);
        // An item that isn't a record is dropped, and the records after it move up by one serial.
        if (const CComQIPtr<IIORecord> record(item.Get()); record)
            arrived.emplace_back(record.Get());
    }
    if (arrived.empty()) {
        // The page gave nothing: the user may ask again; a collection has
        // nothing more to wait for.
        bool collecting = false;
        {
            std::lock_guard lock(mutex_);
            collecting = collectAll_;
        }
        // A last parameter of 0 ends the busy state here; OnDriverFailed sends -1 for a failure.
        PostMessage(HostPage(), WM_PLUGIN_BUSY, 0, 0);
        if (collecting)
            FinishCollection();
        return;
    }
    bool firstSet = false;
    {
        std::lock_guard lock(mutex_);
        currentPage_ = page;
        // Serials follow from the page number, so pages may arrive in any order. A page that
        // arrives again replaces its entries, and with them their chosen and imported marks.
        int serial = FirstSerialOfPage(page);
        // With "全选所有页" ticked, the pages read for the import are chosen
        // as the pages read before.
        for (const CComPtr<IIORecord>& record : arrived)
            recordMap_[serial] = {serial, importAll_, false, record}, ++serial;
        // The first page's recordset is adopted as the container that later carries the chosen
        // records to the task. Sets of later pages are not kept, just their records.
        if (!chosen_) {
            chosen_ = records;
            firstSet = true;
        }
    }
    // Emptied after the map has taken its own references; otherwise the container would start out
    // with records nobody chose.
    if (firstSet)
        records->Clear();
    // Sent, not posted, so the page is listed before the walk goes on. The lock is released by now
    // because PageEntries, which hands out a page's records, takes it.
    SendMessage(ResultWindow(), WM_RESULT_SHOWPAGE, static_cast<WPARAM>(page));
    ContinueAfterPage();
}

void PerioscanSearch::OnDriverFailed(const std::string& text)
{
    bool collecting = false;
    {
        std::lock_guard lock(mutex_);
        collecting = collectAll_;
        failureText_ = text;
    }
    if (windows_)
        windows_->ShowFailure(text);
    // The text is stored and shown before this notice goes out, so whoever reacts to it can
    // already read the cause.
    PostMessage(HostPage(), WM_PLUGIN_BUSY, 0, -1);
    // A failed collection doesn't go through FinishCollection, so nothing is gathered or imported
    // here. Marking it finished wakes a caller in WaitUntilFinished, who then finds the failure
    // text.
    if (collecting) {
        SetCollectAll(false);
        Cancel();
        MarkFinished();
    }
}

// --- paging and collection --------------------------------------------------

bool PerioscanSearch::GoToPage(int page)
{
    {
        // A lock that can be opened early: the message and ContinueAfterPage both lead to code
        // that takes the mutex again.
        std::unique_lock lock(mutex_);
        // A page counts as read when its first serial is in the map; it is then shown without
        // asking the site again.
        if (recordMap_.contains(FirstSerialOfPage(page))) {
            currentPage_ = page;
            lock.unlock();
            SendMessage(ResultWindow(), WM_RESULT_SHOWPAGE, static_cast<WPARAM>(page));
            ContinueAfterPage();
            return true;
        }
    }
    // The current page stays as it is until the driver's answer arrives in OnPageRecords. Without
    // a driver the result is false.
    return driver_ && driver_->GoToPage(page);
}

// The step between two pages of a collection: asks for the next page or ends the walk. Pages
// already in the map come straight back here through GoToPage, so several may pass within one
// call.
void PerioscanSearch::ContinueAfterPage()
{
    CComPtr<IPluginTask> task;
    bool unattended = false;
    {
        std::lock_guard lock(mutex_);
        if (!collectAll_)
            return;
        // Copied out so that the task can be asked for its update id without the lock held.
        task = task_;
        unattended = unattended_;
    }
    // The update-strategy page collects only the page it asked for; a
    // search without the user always goes on to the last page.
    if (!unattended && UpdateIdOf(task.Get()) != 0)
        return;
    // 0 means no page is left. On page 2 with a last page of 4 it becomes 3; on page 4 it stays 0
    // and the collection finishes.
    int next = 0;
    {
        std::lock_guard lock(mutex_);
        if (currentPage_ < LastPageLocked())
            next = currentPage_ + 1;
    }
    if (next > 0)
        GoToPage(next);
    else
        FinishCollection();
}

// Gathers the records and, by mode, delivers them. In the update mode with a user it just closes
// the wait box: UpdateRecords is waiting for this end and calls ApplyResults itself.
void PerioscanSearch::FinishCollection()
{
    // The walk ends here: a later page jump shows that page, not the last.
    SetCollectAll(false);
    CollectChosenRecords();
    const int mode = Mode();
    if (mode == kModeUpdateWithUser) {
        if (windows_)
            windows_->CloseWaitBox();
    } else {
        ApplyResults();
        if (mode != kModeWithoutUser && Total() <= 0 && windows_)
            windows_->ShowMessage("检索题录数据结果为0条，无法更新。", "题录更新");
        // The page's notice reads the task's count: only now is it this
        // import's.
        if (mode == kModeWithUser)
            PostMessage(HostPage(), WM_PLUGIN_IMPORTED, 0, 0);
    }
    Cancel();
    // Comes last, so a waiting thread wakes with the records gathered and the driver told to
    // close.
    MarkFinished();
}

// Wakes every waiter. The flag stays set until the next Search clears it, so a wait that begins
// after the end returns at once.
void PerioscanSearch::MarkFinished()
{
    std::lock_guard lock(mutex_);
    finished_ = true;
    finishedChanged_.notify_all();
}

// Fills the container with records not handed over before and returns their number. The imported
// mark makes a second call give just what was added or ticked since. Before the first page has
// arrived there is no container and the result is 0.
int PerioscanSearch::CollectChosenRecords()
{
    CComPtr<IIORecordset> chosen;
    CComPtr<IPluginTask> task;
    std::vector<CComPtr<IIORecord>> taken;
    {
        std::lock_guard lock(mutex_);
        if (!chosen_)
            return 0;
        chosen = chosen_;
        task = task_;
        const auto limit = static_cast<std::uint32_t>(recordLimit_);
        for (auto& [serial, entry] : recordMap_) {
            // The map is ordered by serial, so the first one past the limit ends the loop: with a
            // limit of 35, serial 36 stops it. A limit of -1 compares as 4294967295 and stops
            // nothing.
            if (static_cast<std::uint32_t>(serial) > limit)
                break;
            // Ticks count in the mode with a user alone; the other modes take each record within
            // the limit.
            if ((mode_ != kModeWithUser || entry.chosen) && !entry.imported && entry.record) {
                entry.imported = true;
                taken.push_back(entry.record);
            }
        }
    }
    // Emptied even when nothing was taken, so that ApplyResults sees a count of 0 instead of the
    // last batch. The task's value, in contrast, is left as it was.
    chosen->Clear();
    for (const CComPtr<IIORecord>& record : taken)
        chosen->Add(record.Get());
    if (!taken.empty() && task)
        task->PutValue(std::string(TaskValue::kSelectedRecordset), Variant(CComPtr<IUnknown>(chosen.Get())));
    return static_cast<int>(taken.size());
}

// Delivers the gathered records: the two search modes import them, the update mode with a user
// hands back the chosen candidate, and other modes do nothing. It gathers nothing itself, so
// CollectChosenRecords has to run first.
void PerioscanSearch::ApplyResults()
{
    CComPtr<IIORecordset> chosen;
    CComPtr<IPluginTask> task;
    int mode = 0;
    {
        std::lock_guard lock(mutex_);
        chosen = chosen_;
        task = task_;
        mode = mode_;
    }
    if (!chosen || !task)
        return;
    if (mode == kModeWithUser || mode == kModeWithoutUser) {
        std::int32_t count = 0;
        chosen->get_Count(&count);
        // Nothing new was collected: the task would import its last
        // records again.
        if (count > 0)
            task->ImportRecords(chosen.Get());
    } else if (mode == kModeUpdateWithUser) {
        HandBackChosenCandidate(task.Get(), chosen.Get());
    }
}

bool PerioscanSearch::Started() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

// Waits for MarkFinished and returns false when the limit passes first. The steady clock keeps the
// limit right when the system time is changed.
bool PerioscanSearch::WaitUntilFinished(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Blocking this thread would also stop the events the search needs to end, so it pumps them.
    // The lock is taken just for the look at the flag, since the handlers take it too.
    if (OnUiThread() && wxTheApp) {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (finished_)
                    return true;
            }
            if (std::chrono::steady_clock::now() >= end)
                return false;
            PumpUiEvents();
        }
    }
    std::unique_lock lock(mutex_);
    // The flag is tested before sleeping and after each wake-up, so an end that came earlier isn't
    // missed and a spurious wake-up doesn't count.
    return finishedChanged_.wait_until(lock, end, [this] { return finished_; });
}

// --- the driver --------------------------------------------------------------

bool PerioscanSearch::StartDriver()
{
    std::unique_ptr<IPeriodicalDriver> driver = MakePeriodicalDriver();
    if (!driver)
        return false;
    // Stored before Start, so a report made during Start already finds the driver when it asks for
    // another page.
    driver_ = std::move(driver);
    NoteUiObjects();
    if (driver_->Start(*this))
        return true;
    // A driver that refused to start is closed again, so GoToPage doesn't ask it for pages.
    CloseDriver();
    return false;
}

void PerioscanSearch::CloseDriver()
{
    if (!driver_)
        return;
    // Taken out of the member before Close: a close that comes back here finds nothing to do, and
    // GoToPage finds no driver.
    std::unique_ptr<IPeriodicalDriver> closing = std::move(driver_);
    closing->Close();
    // The driver may be the caller of this close (its last page ended the
    // search): it goes once its call has returned.
    if (wxTheApp) {
        // CallAfter copies what it queues, and a lambda holding a unique_ptr can't be copied. The
        // body is empty because dropping the queued lambda is what frees the driver.
        std::shared_ptr<IPeriodicalDriver> retired(std::move(closing));
        wxTheApp->CallAfter([retired] {});
    }
}

// --- IOnlineSearch -------------------------------------------------------------

HRESULT PerioscanSearch::GetPluginInfo(std::int32_t* kind, GUID* id)
{
    if (kind)
        *kind = kPerioscanSearchKind;
    if (id)
        *id = kPerioscanPluginId;
    return S_OK;
}

HRESULT PerioscanSearch::get_SearchHWND(HWND* window)
{
    if (!window)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *window = searchWindow_;
    return S_OK;
}

HRESULT PerioscanSearch::get_ResultHWND(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = ResultWindow();
    return S_OK;
}

HRESULT PerioscanSearch::CreateSearchWindow(HWND parent, VARIANT_BOOL hide, VARIANT_BOOL updateTask, HWND* window)
{
    ISearchWindows* windows = Windows();
    const HWND made = windows ? windows->CreateSearchWindow(parent, hide != VARIANT_FALSE, updateTask != VARIANT_FALSE)
                              : HWND();
    // A failed creation leaves the window handle stored earlier untouched.
    if (!made)
        return E_FAIL;
    {
        std::lock_guard lock(mutex_);
        searchWindow_ = made;
    }
    if (window)
        *window = made;
    return S_OK;
}

HRESULT PerioscanSearch::CreateResultWindow(HWND parent, VARIANT_BOOL hide, VARIANT_BOOL reduced, HWND* window)
{
    ISearchWindows* windows = Windows();
    const HWND made = windows ? windows->CreateResultWindow(parent, hide != VARIANT_FALSE, reduced != VARIANT_FALSE)
                              : HWND();
    if (!made)
        return E_FAIL;
    {
        std::lock_guard lock(mutex_);
        resultWindow_ = made;
        // Asked for after the result window is made; from here on the busy and imported notices go
        // to this page.
        hostPage_ = windows->HostPage();
    }
    if (window)
        *window = made;
    return S_OK;
}

// Takes over the task, its database and its mode. A null pointer changes nothing and returns S_OK;
// a task taken returns S_FALSE, which is still a success code, so callers should test for failure
// and not for S_OK.
HRESULT PerioscanSearch::putref_Setting(IUnknown* given)
{
    if (!given)
        return S_OK;
    const CComQIPtr<IPluginTask> task(given);
    if (!task)
        return E_NOINTERFACE;
    const CComPtr<ISearchSetting> setting = SearchSettingOf(task.Get());
    SearchSettingData data = ReadSettingData(setting.Get());
    Variant type;
    task->GetValue(std::string(TaskValue::kSearchType), &type);
    int mode = 0;
    {
        std::lock_guard lock(mutex_);
        task_ = task.Get();
        subDbId_ = data.subDbId;
        // A task without an integer search type keeps the mode set before, for instance by
        // SetMode.
        if (const std::optional<int> number = IntegerValue(type))
            mode_ = *number;
        mode = mode_;
    }
    // Both update modes replace the query with one built from the task's title, magazine and year.
    // It is written back because Search reads the setting afresh and would otherwise run the old
    // one.
    if (mode == kModeUpdateWithUser || mode == kModeUpdateWithoutUser) {
        BuildRecordUpdateQuery(data, TextValue(task.Get(), TaskValue::kDefaultTitle),
                               TextValue(task.Get(), TaskValue::kDefaultMagazine),
                               TextValue(task.Get(), TaskValue::kDefaultPubYear));
        WriteSettingData(setting.Get(), data);
        task->PutValue(std::string(TaskValue::kPluginDatabaseId), Variant(std::string(kRecordUpdateSubDb)));
        std::lock_guard lock(mutex_);
        subDbId_ = kRecordUpdateSubDb;
    }
    // A search form already up shows the new setting.
    if (HasUiObjects())
        RunOnUiThread([this] {
            if (windows_)
                windows_->ShowSetting();
        }, GetSearchWaits().searchLimit);
    return S_FALSE;
}

HRESULT PerioscanSearch::Cancel()
{
    // Nothing was ever made on the user-interface thread: no need to wait
    // for it (it may be the thread that waits for this one).
    if (!HasUiObjects())
        return S_OK;
    // Closes the driver without marking the search finished: whoever ends a search that another
    // thread waits for must call MarkFinished as well.
    RunOnUiThread([this] { CloseDriver(); }, GetSearchWaits().searchLimit);
    return S_OK;
}

HRESULT PerioscanSearch::Destroy()
{
    // Stops the driver before the windows go, so it isn't still reporting to them.
    Cancel();
    if (HasUiObjects())
        RunOnUiThread([this] {
            if (windows_)
                windows_->DestroyWindows();
        }, GetSearchWaits().searchLimit);
    // The records and handles are forgotten, while the task and the windows object stay until the
    // search itself is released.
    std::lock_guard lock(mutex_);
    recordMap_.clear();
    searchWindow_ = resultWindow_ = hostPage_ = HWND();
    return S_OK;
}

HRESULT PerioscanSearch::get_Setting(IUnknown** task)
{
    if (!task)
        return E_POINTER;
    *task = nullptr;
    std::lock_guard lock(mutex_);
    // QueryInterface gives the caller a reference of its own to release. With no task set, the
    // result is null together with S_OK.
    return task_ ? task_->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(task)) : S_OK;
}

HRESULT PerioscanSearch::Search()
{
    // The old driver is closed before the state is reset, so its pages don't land among those of
    // the new query.
    Cancel();
    const CComPtr<ISearchSetting> setting = SearchSettingOf(Task());
    const SearchSettingData data = ReadSettingData(setting.Get());
    {
        // A new query: the pages of the last one are no pages of this one.
        std::lock_guard lock(mutex_);
        recordMap_.clear();
        // Dropped, not emptied: the task may still hold the last set, and the first page of the
        // new search brings another.
        chosen_ = nullptr;
        failureText_.clear();
        currentPage_ = pageCount_ = total_ = 0;
        finished_ = false;
        started_ = false;
    }
    // A missing setting or an empty query also returns S_OK; Started() tells the caller whether a
    // search is really running.
    if (!setting || data.expression.empty())
        return S_OK;
    const SearchWaits limits = GetSearchWaits();
    bool took = false;
    // Waits at most the pause between tries times their number, so 100 ms and 20 tries would give
    // two seconds.
    RunOnUiThread(
        [this, &took] {
            took = StartDriver();
            if (took && windows_)
                windows_->ShowSearching();
        },
        limits.startPause * limits.startTries);
    {
        std::lock_guard lock(mutex_);
        started_ = took;
    }
    // A search the driver took keeps its page busy until its first page is
    // listed, it finds nothing or the driver gives up: a site that stays
    // silent shows a search still under way, not an empty list.
    if (!took || ResultWindow())
        PostMessage(HostPage(), WM_PLUGIN_BUSY, took ? 1 : 0, took ? 0 : -1);
    return S_OK;
}

// Imports by one of two ways: an update task or a choice of all pages walks on through the pages
// and leaves the import to FinishCollection, while otherwise the ticked records are imported right
// here.
HRESULT PerioscanSearch::ImportChosen()
{
    IPluginTask* task = Task();
    bool walkPages = false;
    int pages = 0;
    {
        std::lock_guard lock(mutex_);
        walkPages = importAll_;
        pages = pageCount_;
    }
    if (UpdateIdOf(task) != 0 || walkPages) {
        SetCollectAll(true);
        // The walk starts at page 2 because the first page is the one a search reads by itself.
        // With a single page there is nothing to ask for, and ContinueAfterPage decides about the
        // end.
        if (pages > 1)
            GoToPage(2);
        else
            ContinueAfterPage();
        return S_OK;
    }
    const int collected = CollectChosenRecords();
    if (Mode() == kModeUpdateWithUser && windows_)
        windows_->CloseWaitBox();
    // With nothing new collected the call ends without an import and without the imported notice.
    if (collected == 0 || !task)
        return S_OK;
    CComPtr<IIORecordset> records;
    if (SUCCEEDED(task->GetResultRecords(kAllRecords, &records)) && records)
        task->ImportRecords(records.Get());
    if (Mode() == kModeWithUser)
        PostMessage(HostPage(), WM_PLUGIN_IMPORTED, 0, 0);
    return S_OK;
}

// Carries out a whole update in one call: form, wait box, search, waiting, and then a message or
// the result. Each touch of the windows goes through RunOnUiThread, as the call may come from
// another thread.
HRESULT PerioscanSearch::UpdateRecords()
{
    Cancel();
    ISearchWindows* windows = nullptr;
    RunOnUiThread([this, &windows] { windows = Windows(); }, GetSearchWaits().searchLimit);
    if (!windows)
        return S_OK;
    // From here on every end is the user's or told to the user; the
    // candidates of a search that found some are the user's to choose.
    if (IPluginTask* task = Task())
        task->PutValue(std::string(TaskValue::kUpdateSaid), Variant(std::int32_t{1}));
    bool started = false;
    RunOnUiThread([&] { started = windows->ShowUpdateForm(); }, GetSearchWaits().searchLimit);
    if (!started)
        return S_OK;
    // The wait box's 取消 runs on the user-interface thread while this one
    // waits: the flag tells a stop by the user from an empty result.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    RunOnUiThread(
        [&] {
            // The callback shares ownership of the flag, so the flag outlives this call if the
            // wait box keeps the callback longer. Cancel alone would leave this thread waiting;
            // MarkFinished wakes it.
            windows->ShowWaitBox("正在更新，请稍候……", [this, stopped] {
                stopped->store(true);
                Cancel(), MarkFinished();
            });
        },
        GetSearchWaits().searchLimit);
    // Set before Search, because the first total or page may arrive while Search is still running
    // and would then not lead to an end.
    SetCollectAll(true);
    Search();
    bool running = false;
    // The driver pointer is read on the thread that makes and closes it. Null means there is
    // nothing left to wait for.
    RunOnUiThread([&] { running = driver_ != nullptr; }, GetSearchWaits().searchLimit);
    bool ended = true;
    if (running && !WaitUntilFinished(GetSearchWaits().searchLimit)) {
        Cancel();
        ended = false;
    }
    RunOnUiThread([&] { windows->CloseWaitBox(); }, GetSearchWaits().searchLimit);
    if (stopped->load())
        return S_OK;
    // A site that failed or never finished is no site without news: the
    // user reads why nothing was updated.
    std::string failure;
    GetFailureText(&failure);
    // A cause reported by the driver wins; the timeout text is used when the wait ran out and no
    // cause was given.
    if (failure.empty() && !ended)
        failure = SiteFailureText(PeriodicalSiteAddress(), kSiteTimeoutText);
    if (!failure.empty()) {
        RunOnUiThread([&] { windows->ShowError(failure, "更新"); }, GetSearchWaits().searchLimit);
        return S_OK;
    }
    if (Total() < 1) {
        RunOnUiThread([&] { windows->ShowMessage("没有需要更新的内容。", "更新"); }, GetSearchWaits().searchLimit);
        return S_OK;
    }
    ApplyResults();
    return S_OK;
}

HRESULT PerioscanSearch::ImportFromText(const std::string&)
{
    return E_NOTIMPL;
}

// Imports the record behind one link without a search. S_FALSE means the address is no record link
// of the site and nothing was changed; S_OK doesn't say whether a record could be read.
HRESULT PerioscanSearch::UpdateFromUrl(const std::string& url)
{
    if (!IsPeriodicalRecordUrl(url, PeriodicalSiteAddress()))
        return S_FALSE;
    CComPtr<IIORecordset> chosen;
    CComPtr<IPluginTask> task;
    {
        std::lock_guard lock(mutex_);
        // There may have been no search yet, so the container is made here when needed; the next
        // link uses it again.
        if (!chosen_)
            chosen_ = MakeComObject<FolIO::IORecordset>().Get();
        chosen = chosen_;
        task = task_;
    }
    // Each link hands over its own record, not those of the links before.
    chosen->Clear();
    if (const std::optional<std::string> page = DownloadRecordPage(url))
        if (const CComPtr<IIORecord> record = ReadRecordPage(task.Get(), *page))
            chosen->Add(record.Get());
    if (task)
        task->ImportRecords(chosen.Get());
    return S_OK;
}

// Lets the user pick the target folder, gives it to the task and stores its id under the given
// key; it imports no records itself. S_FALSE means the user chose nothing, and then neither the
// task nor the database is changed.
HRESULT PerioscanSearch::ImportSelected(HWND parent, const std::string& key)
{
    // Holds a reference of its own, since the task could be replaced while the dialog is open.
    const CComPtr<IPluginTask> task(Task());
    if (!task)
        return E_UNEXPECTED;
    CComPtr<IUserTable> database;
    task->GetDatabase(&database);
    CComPtr<IFolderChooser> chooser;
    if (FAILED(CreateInstance(CLSID_FolderChooser, &chooser)) || !chooser)
        return E_FAIL;
    chooser->SetDatabase(database.Get());
    chooser->SetOptions(kTargetFolderOptions);
    if (chooser->ShowDialog(parent) != S_OK)
        return S_FALSE;
    CComPtr<ILIFolder> folder;
    if (chooser->GetSelectedFolder(&folder) != S_OK || !folder)
        return S_FALSE;
    // The task comes first: if it refuses the folder, the stored id stays as it was.
    if (const HRESULT set = task->SetTargetFolder(folder.Get()); FAILED(set))
        return set;
    std::int32_t id = 0;
    folder->GetId(&id);
    // Written as an unsigned decimal, so an id of -1 is stored as "4294967295".
    if (database)
        database->SetNamedValue(key, std::to_string(static_cast<std::uint32_t>(id)));
    return S_OK;
}

HRESULT PerioscanSearch::Advise(_IOnlineSearchEvents* sink, DWORD* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *cookie = ++lastCookie_;
    // The sink is kept as a plain pointer with no reference taken, so it must unadvise before it
    // is destroyed.
    sinks_[*cookie] = sink;
    return S_OK;
}

HRESULT PerioscanSearch::GetFailureText(std::string* text)
{
    if (!text)
        return E_POINTER;
    // An empty text means no driver has reported a failure since the last Search began.
    std::lock_guard lock(mutex_);
    *text = failureText_;
    return S_OK;
}

HRESULT PerioscanSearch::Unadvise(DWORD cookie)
{
    std::lock_guard lock(mutex_);
    // A cookie that is unknown or was already given back returns E_INVALIDARG.
    return sinks_.erase(cookie) ? S_OK : E_INVALIDARG;
}

// Calls the sinks from a copy of the list with the lock released, so a sink may advise or unadvise
// during its call. One added meanwhile is first called at the next event.
void PerioscanSearch::FireDoSearch(std::int32_t code, std::int32_t param)
{
    std::map<DWORD, _IOnlineSearchEvents*> sinks;
    {
        std::lock_guard lock(mutex_);
        sinks = sinks_;
    }
    for (const auto& [cookie, sink] : sinks) {
        {
            // A sink that unadvised during an earlier one's call is gone.
            std::lock_guard lock(mutex_);
            if (!sinks_.contains(cookie))
                continue;
        }
        sink->DoSearch(code, param);
    }
}

} // namespace Perioscan
