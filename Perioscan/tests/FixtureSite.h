#pragma once
// The periodical site as the driver meets it, served from 127.0.0.1: the
// advanced-search page, the result pages with their page links and export
// form, the export page (a frame with the export fields) and the export
// download, which answers the records of the serials it is asked for in the
// encoding a test chooses. A test leaves out elements, adds hostile markup,
// or lets a page drip; the site notes what it was sent.

#include "Perioscan/tests/SiteRecords.h"
#include "tests/support/LoopbackHttpServer.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Perioscan::Test {

struct SiteSettings {
    int total = 25;
    bool fieldInFrame = false;
    // Ids, names and the script function left out of the pages.
    std::set<std::string> without;
    // The text of "trace"; empty for "共找到 <total> 条".
    std::string trace;
    // Page links shown around the current page; 0 for all of them.
    int linkWindow = 0;
    // "utf-8", "utf-8-bom", "utf-16" or "gbk".
    std::string encoding = "utf-8";
    bool dripAdvancedPage = false;
    bool dripExport = false;
    std::string advancedExtra; // markup at the end of the advanced page
    std::string resultExtra;   // markup at the end of each result page
    // The export page's No value; empty for the chosen serials.
    std::string exportNo;
    // The HTTP status of the search and result pages, with an error page.
    int status = 200;
};

struct SiteRequests {
    std::vector<std::string> expressions;
    std::vector<std::string> years;    // "begin-end"
    std::vector<std::string> resultPages; // the page of each result page served
    std::vector<std::string> exportBodies;
};

class PeriodicalSite {
public:
    PeriodicalSite();
    ~PeriodicalSite();

    std::string Base() const { return server_.BaseUrl(); }
    void Set(const SiteSettings& settings);
    SiteRequests Log();
    int Requests() const { return requests_; }

private:
    SiteSettings Settings();

    Folivex::Test::LoopbackHttpServer server_;
    std::mutex mutex_;
    SiteSettings settings_;
    SiteRequests log_;
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
};

// Another place, whose address the site's hostile pages point to; it
// counts what reaches it.
class OtherPlace {
public:
    OtherPlace();
    std::string Base() const { return server_.BaseUrl(); }
    int Requests() const { return requests_; }

private:
    Folivex::Test::LoopbackHttpServer server_;
    std::atomic<int> requests_{0};
};

} // namespace Perioscan::Test
