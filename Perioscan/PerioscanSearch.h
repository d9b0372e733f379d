#pragma once
// PerioscanSearch: one search of the periodical plug-in, from its first
// query to its end. The host (the online-search page, or the engine through
// IImportPlugin::SearchWithSetting) hands it the engine's task, lets it make
// its windows and starts searches; a driver (PeriodicalDriver.h) loads the
// site's pages and hands back each page's records, which the search keeps in
// its record map by serial number. The chosen records go to the engine's
// import through the task.
//
// The driver and the windows live on the user-interface thread and call the
// search there; the engine calls SearchWithSetting's search from its worker
// thread. The record map, the paging fields and the chosen set are guarded
// by one lock, never held while the search calls out.

#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IOnlineSearch.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Perioscan/PeriodicalDriver.h"
#include "Perioscan/SearchWindows.h"
#include "Platform/ComObject.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Perioscan {

// Plug-in to its result list, sent: list page wParam. The plug-in's windows
// are built with it, so the number cannot change.
constexpr UINT WM_RESULT_SHOWPAGE = WM_USER + 210;

// The kind GetPluginInfo answers for this plug-in.
constexpr std::int32_t kPerioscanSearchKind = 4;

// Modes of a search.
enum SearchMode : int {
    kModeWithUser = 1,
    kModeWithoutUser = 2,
    kModeUpdateWithUser = 3,
    kModeUpdateWithoutUser = 4,
};

// Records a result page holds: page p holds the serials p×10-9 to p×10.
inline constexpr int kRecordsPerPage = 10;
constexpr int FirstSerialOfPage(int page) { return page * kRecordsPerPage - (kRecordsPerPage - 1); }

struct RecordMapEntry {
    int serial = 0;
    bool chosen = false;   // the row's tick box
    bool imported = false; // went into the chosen set once
    CComPtr<IIORecord> record;
};

// How long a search waits: for the driver to take a search started from
// another thread (tries × pause), and for a search without the user to end.
// Tests shorten them.
struct SearchWaits {
    int startTries = 101;
    std::chrono::milliseconds startPause{200};
    std::chrono::milliseconds searchLimit{120000};
};
void SetSearchWaits(const SearchWaits& waits);
SearchWaits GetSearchWaits();

class PerioscanSearch final : public CComObjectRoot<IOnlineSearch, IOnlineSearchFailure> {
public:
    PerioscanSearch();
    ~PerioscanSearch() override;

    // --- what the driver calls, on the user-interface thread ---------------
    // The site's hit count: page count, current page 1, the count shown.
    void OnTotal(int total);
    // The records of one page (null or empty when the page gave none); the
    // first record set the search gets, emptied, becomes its chosen set.
    void OnPageRecords(int page, IIORecordset* records);
    // The driver could not go on (a page without its element, a page that
    // did not load, a failed export): the host page leaves its busy state
    // and reports the failure, with `text` (the site and the cause) as the
    // search's failure text; a collection ends without importing, as one
    // that runs out of time. Another page or search may follow.
    void OnDriverFailed(const std::string& text);
    // The search's setting, for the driver to read the expression and years.
    IPluginTask* Task() const;

    // --- what the engine and the result list use -------------------------
    void SetMode(int mode);
    int Mode() const;
    // The largest serial listed and collected; -1 sets no bound.
    void SetRecordLimit(int limit);
    int RecordLimit() const;
    void SetCollectAll(bool collectAll);
    // Marks a search that no user drives (IImportPlugin::SearchWithSetting):
    // it collects to the last page whatever the task's update id.
    void SetUnattended(bool unattended);
    void SetImportAll(bool importAll);
    void SetChosen(int serial, bool chosen);
    int Total() const;
    int PageCount() const;
    int CurrentPage() const;
    // The entries of page p that the map holds, by serial.
    std::vector<RecordMapEntry> PageEntries(int page) const;

    // Fetches page p: from the record map when it holds it, else through the
    // driver. False when neither can.
    bool GoToPage(int page);
    // After a page's records arrived: the next page while collecting all,
    // and at the last page the collection and the import.
    void ContinueAfterPage();
    // Puts the records to import into the chosen set and the set into the
    // task as "SelectedRecordset"; the number of records put in.
    int CollectChosenRecords();
    // Hands the collected records on (modes 1 and 2: the task's import;
    // mode 3: the merge into the local record).
    void ApplyResults();

    // Waits until a search without the user has collected its last page (or
    // was cancelled); false when `limit` passed first. On the user-interface
    // thread it keeps the events going while it waits.
    bool WaitUntilFinished(std::chrono::milliseconds limit);
    // Whether the last Search found a driver that took it.
    bool Started() const;

    HRESULT GetPluginInfo(std::int32_t* kind, GUID* id) override;
    HRESULT get_SearchHWND(HWND* window) override;
    HRESULT get_ResultHWND(HWND* window) override;
    HRESULT CreateSearchWindow(HWND parent, VARIANT_BOOL hide, VARIANT_BOOL updateTask, HWND* window) override;
    HRESULT CreateResultWindow(HWND parent, VARIANT_BOOL hide, VARIANT_BOOL reduced, HWND* window) override;
    HRESULT putref_Setting(IUnknown* task) override;
    HRESULT Cancel() override;
    HRESULT Destroy() override;
    HRESULT get_Setting(IUnknown** task) override;
    HRESULT Search() override;
    HRESULT ImportChosen() override;
    HRESULT UpdateRecords() override;
    HRESULT ImportFromText(const std::string& text) override;
    HRESULT UpdateFromUrl(const std::string& url) override;
    // ChooseTargetFolder: the engine's folder chooser picks the task's target
    // folder, whose id is kept in the database under `key`.
    HRESULT ImportSelected(HWND parent, const std::string& key) override;
    HRESULT Advise(_IOnlineSearchEvents* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    // The text of the driver's last failure.
    HRESULT GetFailureText(std::string* text) override;

    // Fires DoSearch to every sink (the search form's search button).
    void FireDoSearch(std::int32_t code, std::int32_t param);

private:
    // On the user-interface thread: a new driver takes this search.
    bool StartDriver();
    void CloseDriver();
    // The last page to read: the page count, or the page holding the
    // record limit when that comes first.
    int LastPageLocked() const;
    void FinishCollection();
    void MarkFinished();
    // Whether a driver or windows were made, which live on the
    // user-interface thread and must end there.
    bool HasUiObjects() const;
    void NoteUiObjects();
    HWND HostPage() const;
    HWND ResultWindow() const;
    ISearchWindows* Windows();

    mutable std::mutex mutex_;
    std::condition_variable finishedChanged_;
    int mode_ = kModeWithUser;
    bool collectAll_ = false;
    bool unattended_ = false;
    bool importAll_ = false;
    int recordLimit_ = -1;
    CComPtr<IPluginTask> task_;
    std::string subDbId_;
    std::map<int, RecordMapEntry> recordMap_;
    CComPtr<IIORecordset> chosen_;
    int currentPage_ = 0;
    int pageCount_ = 0;
    int total_ = 0;
    bool finished_ = false;
    bool started_ = false;
    bool uiObjects_ = false;
    std::string failureText_;
    std::map<DWORD, _IOnlineSearchEvents*> sinks_;
    DWORD lastCookie_ = 0;
    HWND searchWindow_;
    HWND resultWindow_;
    HWND hostPage_;

    // User-interface thread only.
    std::unique_ptr<IPeriodicalDriver> driver_;
    std::unique_ptr<ISearchWindows> windows_;
};

// The task's "__UP_UpdateID__" as a number: integers and floating-point
// values directly, texts read as an unsigned 32-bit number, 0 when absent or
// unreadable.
std::uint32_t UpdateIdOf(IPluginTask* task);

} // namespace Perioscan
