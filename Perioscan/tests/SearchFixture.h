#pragma once
// A search of the periodical plug-in against the real engine: a database, an
// import manager, the plug-in object and its task, a driver that plays the
// site (pages of the export text, read by the engine's export filter, handed
// back later on the user-interface thread as the browser would) and windows
// that are message targets recording what reaches them.

#include "FolIO/importmanage/tests/ImportFixture.h"
#include "Perioscan/PerioscanPlugin.h"
#include "Perioscan/PerioscanSearch.h"
#include "Perioscan/tests/SiteRecords.h"
#include "Platform/WindowMessages.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/event.h>
#include <wx/init.h>

namespace Perioscan::Test {

// What the drivers of one test saw.
struct SiteLog {
    std::mutex mutex;
    int total = 25;
    bool refuse = false; // the driver does not take the search
    bool stall = false;  // the result pages never arrive
    bool silent = false; // nothing ever arrives, not even the count
    std::string failure; // the driver gives up at once with this text
    int made = 0;
    int open = 0; // started and not closed
    std::vector<int> pagesAsked;
};

class FakeDriver final : public IPeriodicalDriver {
public:
    explicit FakeDriver(std::shared_ptr<SiteLog> log);
    ~FakeDriver() override;

    bool Start(PerioscanSearch& search) override;
    bool GoToPage(int page) override;
    void Close() override;

private:
    void Deliver(int page);

    std::shared_ptr<SiteLog> log_;
    PerioscanSearch* search_ = nullptr;
    bool closed_ = false;
    wxEvtHandler later_;
};

// A message target that keeps what it received.
class Recorder final : public Platform::MessageTarget {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> Received() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    mutable std::mutex mutex_;
    std::vector<Message> received_;
};

struct FakeWindowState {
    Recorder hostPage;
    Recorder resultList;
    bool updateFormAnswer = true;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    int waitBoxesShown = 0;
    bool waitBoxOpen = false;
    bool cancelWaitBox = false; // the user stops the wait at once
};

class FakeWindows final : public ISearchWindows {
public:
    explicit FakeWindows(FakeWindowState& state) : state_(state) {}
    HWND CreateSearchWindow(HWND, bool, bool) override { return HWND(); }
    HWND CreateResultWindow(HWND, bool, bool) override { return state_.resultList.GetSafeHwnd(); }
    HWND SearchWindow() const override { return HWND(); }
    HWND ResultWindow() const override { return state_.resultList.GetSafeHwnd(); }
    HWND HostPage() const override { return state_.hostPage.GetSafeHwnd(); }
    void ShowCount(int, int) override {}
    bool ShowUpdateForm() override { return state_.updateFormAnswer; }
    void ShowWaitBox(const std::string&, std::function<void()> cancel) override
    {
        ++state_.waitBoxesShown;
        state_.waitBoxOpen = true;
        if (state_.cancelWaitBox)
            later_.CallAfter([cancel] { cancel(); });
    }
    void CloseWaitBox() override { state_.waitBoxOpen = false; }
    void ShowMessage(const std::string& text, const std::string&) override { state_.messages.push_back(text); }
    void ShowError(const std::string& text, const std::string&) override { state_.errors.push_back(text); }
    void DestroyWindows() override {}

private:
    FakeWindowState& state_;
    wxEvtHandler later_;
};

class SearchFixture : public FolIO::Test::ImportFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A task of the in-process plug-in whose setting searches `expression`.
    CComPtr<IPluginTask> SearchTask(const std::string& expression = "T=癌") const;
    // A search for the task with its result list made.
    CComPtr<PerioscanSearch> NewSearch(IPluginTask* task, int mode = kModeWithUser) const;
    // Lets the user-interface thread's events run until `done`; false when
    // it took unreasonably long.
    static bool PumpUntil(const std::function<bool()>& done);

    wxInitializer wx;
    std::shared_ptr<SiteLog> site = std::make_shared<SiteLog>();
    std::unique_ptr<FakeWindowState> windows = std::make_unique<FakeWindowState>();
    CComPtr<PerioscanPlugin> plugin;
};

} // namespace Perioscan::Test
