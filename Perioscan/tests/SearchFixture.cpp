/*
 * Plays the literature site for a search under test and builds the task, the search and the event
 * loop around it. A started driver queues its answers on its own event handler, so they arrive
 * only while the user-interface thread runs events; a test has to pump before it looks for a page.
 * Test and drivers share one SiteLog: the test sets the total and the failures there before the
 * search starts, and the drivers record under its mutex what they were asked.
 */
#include "Perioscan/tests/SearchFixture.h"

#include "FolIO/import/ImportFilterIds.h"
#include "Perioscan/ImportText.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/UiThread.h"
#include "tests/support/WaitDeadline.h"

#include <chrono>
#include <thread>

namespace Perioscan::Test {

FakeDriver::FakeDriver(std::shared_ptr<SiteLog> log) : log_(std::move(log))
{
    std::lock_guard lock(log_->mutex);
    ++log_->made;
}

FakeDriver::~FakeDriver() = default;

// A refused start leaves search_ null and the open count as it was, so a later Close has nothing
// to take back.
bool FakeDriver::Start(PerioscanSearch& search)
{
    std::lock_guard lock(log_->mutex);
    if (log_->refuse)
        return false;
    search_ = &search;
    ++log_->open;
    if (log_->silent)
        return true;
    const int total = log_->total;
    // Total and failure text are copied now, but closed_ is read when the call runs, because Close
    // may come in between.
    later_.CallAfter([this, total, failure = log_->failure] {
        if (closed_)
            return;
        if (!failure.empty()) {
            search_->OnDriverFailed(failure);
            return;
        }
        search_->OnTotal(total);
        Deliver(1);
    });
    return true;
}

bool FakeDriver::GoToPage(int page)
{
    if (closed_)
        return false;
    later_.CallAfter([this, page] { Deliver(page); });
    return true;
}

// Lowers the open count once, however often it is called, and only after a Start that was
// accepted.
void FakeDriver::Close()
{
    if (closed_ || !search_)
        return;
    closed_ = true;
    std::lock_guard lock(log_->mutex);
    --log_->open;
}

// The page as the site exports it, read by the engine's export filter.
void FakeDriver::Deliver(int page)
{
    if (closed_)
        return;
    int total = 0;
    {
        // The lock ends before the search is called back, since a Close from inside OnPageRecords
        // would take the same non-recursive mutex. A stalled page is still listed as asked for.
        std::lock_guard lock(log_->mutex);
        log_->pagesAsked.push_back(page);
        total = log_->total;
        if (log_->stall)
            return;
    }
    std::string text;
    // With 25 hits, page 3 runs from 21 to min(25, 30) = 25. A page past the total yields no text,
    // and the search then gets a null recordset.
    for (int serial = FirstSerialOfPage(page); serial <= std::min(total, page * kRecordsPerPage); ++serial)
        text += std::to_string(serial) + ".\n【题名】" + SiteTitle(serial) + "\n【作者】张三\n【刊名】中华医学杂志\n\n";
    CComPtr<IIORecordset> records;
    if (!text.empty())
        ImportText(search_->Task(), FolIO::kPeriodicalTextFilterId, text, records);
    search_->OnPageRecords(page, records.Get());
}

std::vector<Recorder::Message> Recorder::Received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

LRESULT Recorder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(mutex_);
    received_.push_back({message, wParam, lParam});
    return 0;
}

void SearchFixture::SetUp()
{
    ImportFixture::SetUp();
    plugin = MakeComObject<PerioscanPlugin>();
    SetPeriodicalDriverFactory([log = site] { return std::make_unique<FakeDriver>(log); });
    // This factory holds a plain pointer into the fixture, so TearDown has to remove it before the
    // fixture goes.
    SetSearchWindowsFactory([state = windows.get()](PerioscanSearch&) { return std::make_unique<FakeWindows>(*state); });
    SearchWaits waits;
    waits.startTries = 20;
    waits.startPause = std::chrono::milliseconds(100);
    waits.searchLimit = std::chrono::milliseconds(60000);
    SetSearchWaits(waits);
}

void SearchFixture::TearDown()
{
    // Retired drivers and queued page loads end before the fixture does.
    PumpUntil([] { return true; });
    SetPeriodicalDriverFactory(nullptr);
    SetSearchWindowsFactory(nullptr);
    SetSearchWaits(SearchWaits());
}

CComPtr<IPluginTask> SearchFixture::SearchTask(const std::string& expression) const
{
    CComPtr<IPluginTask> task = Task(Variant(CComPtr<IUnknown>(static_cast<IImportPlugin*>(plugin.Get()))));
    if (!task)
        return task;
    const CComPtr<ISearchSetting> setting = SearchSettingOf(task.Get());
    SearchSettingData data = ReadSettingData(setting.Get());
    data.terms.clear();
    // The term is the expression without its first two bytes: "T=癌" gives "癌". A non-empty
    // expression needs at least two bytes, or substr throws.
    if (!expression.empty())
        data.terms = {{"", "T", expression.substr(2)}};
    data.expression = expression;
    WriteSettingData(setting.Get(), data);
    return task;
}

CComPtr<PerioscanSearch> SearchFixture::NewSearch(IPluginTask* task, int mode) const
{
    CComPtr<IOnlineSearch> made;
    plugin->CreateOnlineSearch(&made);
    CComPtr<PerioscanSearch> search(static_cast<PerioscanSearch*>(made.Get()));
    if (!search)
        return search;
    search->SetMode(mode);
    search->putref_Setting(task);
    HWND result;
    search->CreateResultWindow(windows->hostPage.GetSafeHwnd(), VARIANT_FALSE, VARIANT_FALSE, &result);
    return search;
}

bool SearchFixture::PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + Folivex::Test::WaitDeadline();
    // The condition is not asked before three rounds have run, so even one that is true from the
    // start lets queued events through.
    for (int round = 0; round < 3 || !done(); ++round) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpUiEvents();
    }
    return true;
}

} // namespace Perioscan::Test
