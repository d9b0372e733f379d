#pragma once
// The site driver: the periodical site's own pages, loaded into two hidden
// browser views, filled and submitted by script; the hit count read from
// the result page, its page links clicked, its export form's fields posted
// to the export page, and the export download posted by the plug-in itself
// and read by the engine's import filter into records for the search.
//
// The download dialog is a hidden tool frame that is never shown. Its post
// control loads the search and result pages, its result control the export
// page; the coordinator advances a small state machine each time the post
// control's page has finished loading. Windows live on the user-interface
// thread here, so the dialog does too; a message sent from another thread
// waits for that thread. Only the export download runs on a worker thread.
//
// Pages of the site are outside content: the views give them no bridge to
// the program, load no pictures, media or plug-ins, open no windows, and
// follow them only to the site itself and "about:blank". A step that cannot
// go on (an element missing, a page that does not load in time or leads
// elsewhere, a failed or empty export) ends with a Warning trace record
// naming the step and the search's failure report to its host page; the
// search stays open for another page or a new search.

#include "Perioscan/PeriodicalDriver.h"
#include "Platform/WindowMessages.h"
#include "SRC/DHTMLCtrl.h"
#include "SRC/Download.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

namespace Perioscan {

class PerioscanSearch;
class CPageLoadWatch;

// Messages of the download dialog, sent by the search's side and answered
// by the dialog; WM_COORDINATOR_STEP is posted to the post control.
constexpr UINT WM_DOWNLOAD_READY = WM_USER + 257;     // non-zero once the post control exists
constexpr UINT WM_DOWNLOAD_START = WM_USER + 258;     // wParam the PerioscanSearch
constexpr UINT WM_DOWNLOAD_CLOSE = WM_USER + 259;     // ends the dialog
constexpr UINT WM_DOWNLOAD_RESULTCTRL = WM_USER + 260; // answers the result control
constexpr UINT WM_DOWNLOAD_GOTOPAGE = WM_USER + 209;  // wParam the page to read
constexpr UINT WM_COORDINATOR_STEP = WM_USER + 1281;  // runs the coordinator's next step

// The site's pages below its address (the "PerioscanSite" service address).
inline constexpr const char* kAdvancedSearchPath = "/asp/advanced.asp";
inline constexpr const char* kResultPath = "/asp/psosearch.asp";
inline constexpr const char* kExportPagePath = "/asp/visitdown.asp";
inline constexpr const char* kExportDownloadPath = "/asp/downtl.asp";

// How long the driver waits and how much it takes; tests shorten them.
struct DriverWaits {
    // A page still not loaded when a download would have given up on the
    // silence fails its step.
    std::chrono::milliseconds pageLoad{CDownload::kDefaultIdleTimeout};
    std::chrono::milliseconds exportDeadline{60000};
    std::uint64_t exportLimit = std::uint64_t{8} << 20; // after decoding
};
void SetDriverWaits(const DriverWaits& waits);
DriverWaits GetDriverWaits();

// The two operations of a coordinator of a browser view's pages.
class CDHTMLCtrlClientCoordinator : public IDHTMLCtrlSink {
public:
    // Does the next step of the pages' work.
    virtual void Step() = 0;
};

class CDownloadThreadDlg;

// The coordinator of the post control: the state of one search's pages.
class CCoordinatorPost final : public CDHTMLCtrlClientCoordinator {
public:
    // What the coordinator does next (its states).
    enum SearchPage : int {
        kIdle = 0,
        kFillSearchForm = 1,
        kReadTotal = 2,
        kGoToWantedPage = 3,
        kExport = 4,
        kWaitForExportPage = 5,
    };

    explicit CCoordinatorPost(CDownloadThreadDlg& dialog);

    void OnDocumentComplete(const std::string& url) override;
    void Step() override;

    // WM_DOWNLOAD_START: the search it serves; loads the search page.
    void Start(PerioscanSearch* search);
    // WM_DOWNLOAD_GOTOPAGE: false before the result page is known.
    bool GoToPage(int page);
    // The export page's fields, read in the result control (a stale
    // generation is an export given up on).
    void OnExportFields(int generation, const std::string& body);
    // The export download's answer, back on the user-interface thread.
    void OnExportAnswer(int generation, bool ok, const std::string& bytes, const std::string& error);
    // Ends the step that could not go on: `step` for the trace log, `cause`
    // for the user (one of the texts below, or a download's error text).
    void Fail(const std::string& step, const std::string& cause = kSiteUnreadableText);
    void Stop();

    int Generation() const { return generation_; }
    int State() const { return state_; }

private:
    void FillSearchForm();
    void ReadTotal();
    void GoToWantedPage();
    void Export();

    CDownloadThreadDlg& dialog_;
    PerioscanSearch* search_ = nullptr;
    int state_ = kIdle;
    int wantedPage_ = 1;
    // The page the export reads: the wanted one, or the one the result page
    // shows when the wanted one has no link there.
    int exportPage_ = 1;
    bool resultKnown_ = false;
    bool stepping_ = false;
    // Counts the requests; an answer of an older one is dropped.
    int generation_ = 0;
};

// The post control: loads the search and result pages.
class CDHTMLCtrlPost final : public CDHTMLCtrl, public Platform::MessageTarget {
public:
    explicit CDHTMLCtrlPost(CCoordinatorPost& coordinator) : coordinator_(coordinator) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CCoordinatorPost& coordinator_;
};

// The result control: receives the export page. The export form is posted
// here by the control itself, with the fields the result page's form holds
// once it is set for the export, as the page's own form would open a window.
class CDHTMLCtrlResult final : public CDHTMLCtrl, private IDHTMLCtrlSink {
public:
    CDHTMLCtrlResult(CCoordinatorPost& coordinator, std::string site);

    void PostExportForm(int generation, std::vector<std::pair<std::string, std::string>> fields,
                        std::string charset);
    void Forget();

private:
    void OnDocumentComplete(const std::string& url) override;
    void SubmitForm();
    void ReadExportPage();

    CCoordinatorPost& coordinator_;
    std::string site_;
    int generation_ = -1;
    bool submitted_ = false;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::string charset_;
};

// The hidden download dialog.
class CDownloadThreadDlg final : public wxFrame, public Platform::MessageTarget {
public:
    // `site` is the site's address without a trailing "/".
    explicit CDownloadThreadDlg(std::string site);
    ~CDownloadThreadDlg() override;

    const std::string& Site() const { return site_; }
    // A hidden helper: the program ends when its own windows are closed.
    bool ShouldPreventAppExit() const override { return false; }
    CDHTMLCtrlPost& PostControl() { return *post_; }
    CDHTMLCtrlResult& ResultControl() { return *result_; }

    // A page load is expected for `step`; it fails the step when the page
    // does not finish loading in time or cannot load.
    void ExpectLoad(const std::string& step);
    void LoadArrived();
    bool ExpectingLoad() const { return !loadStep_.empty(); }
    // Both views leave the pages they load for an empty one.
    void AbandonPages();
    // Posts the export body to the export download on a worker thread; the
    // answer comes back to the coordinator on the user-interface thread.
    void DownloadExport(int generation, std::string body);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void KeepToSite(CDHTMLCtrl& control);
    // A view's page that did not load fails the step that awaits it.
    void OnLoadFailed(const std::string& detail, const std::string& cause);
    void Close();

    std::string site_;
    CCoordinatorPost coordinator_;
    CDHTMLCtrlPost* post_ = nullptr;
    CDHTMLCtrlResult* result_ = nullptr;
    wxTimer loadTimer_;
    std::string loadStep_;
    std::vector<std::unique_ptr<CPageLoadWatch>> loadWatches_;
    bool closed_ = false;
    DownloadStopFlag stop_;
    std::vector<std::thread> downloads_;
    // Lives as long as the dialog: an answer arriving later finds it gone.
    std::shared_ptr<CDownloadThreadDlg*> alive_;
};

// The driver a search gets: its download dialog, made on Start and closed
// on Close. It keeps its name although it is no thread of its own here.
class CDownloadThread final : public IPeriodicalDriver {
public:
    ~CDownloadThread() override;
    bool Start(PerioscanSearch& search) override;
    bool GoToPage(int page) override;
    void Close() override;

private:
    HWND dialog_;
};

// Makes every new search drive the site through CDownloadThread (in a
// process with a user interface; without one a search gets no driver).
void InstallSiteDriver();

} // namespace Perioscan
