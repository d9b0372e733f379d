#pragma once
// The seam between a search and the periodical site. A driver takes one
// search, loads the site's pages on the user-interface thread, and reports
// back through the search's OnTotal and OnPageRecords as the pages arrive;
// the search asks it for further pages and closes it when the search ends.
// Every call to a driver, and every call it makes back, happens on the
// user-interface thread.

#include <functional>
#include <memory>
#include <string>

namespace Perioscan {

class PerioscanSearch;

// Why a search failed, as the user reads it after the site's name.
inline constexpr char kSiteUnreadableText[] = "网站的网页内容无法识别";
inline constexpr char kSiteLoadFailedText[] = "无法打开网站的网页";
inline constexpr char kSiteTimeoutText[] = "网站的网页在规定的时间内没有打开";
inline constexpr char kSiteLeftText[] = "网站的网页转到了其他网站";
inline constexpr char kExportUnreadableText[] = "网站导出的题录无法识别";
// The failure text of a search: the site by its address, and the cause.
std::string SiteFailureText(const std::string& site, const std::string& cause);

class IPeriodicalDriver {
public:
    virtual ~IPeriodicalDriver() = default;
    // Takes the search: true when the driver started loading its pages.
    virtual bool Start(PerioscanSearch& search) = 0;
    // Fetches the records of page `page` of the running result; false when
    // it cannot (no result, or the driver is closed).
    virtual bool GoToPage(int page) = 0;
    // Ends the driver's work; it calls the search no more.
    virtual void Close() = 0;
};

// Makes the driver of each new search; null when the site cannot be driven
// here. The search form's library installs the browser driver, tests their
// own.
using PeriodicalDriverFactory = std::function<std::unique_ptr<IPeriodicalDriver>()>;
void SetPeriodicalDriverFactory(PeriodicalDriverFactory factory);
std::unique_ptr<IPeriodicalDriver> MakePeriodicalDriver();

} // namespace Perioscan
