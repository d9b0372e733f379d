/*
 * Plays the periodical site over loopback HTTP, so that a search can run from the advanced page
 * through the result pages to the export download. Each page's form or frame leads to the next,
 * and the choice of records travels along that way as a comma-separated list of serials. Handlers
 * take a copy of the settings under the mutex at the start of a request, and some also log what
 * they were sent under the same mutex. The stop flag ends pages that would otherwise drip without
 * end. A second, much smaller server only counts the requests that reach it.
 */
#include "Perioscan/tests/FixtureSite.h"

#include "Platform/TextCodec.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <httplib.h>

namespace Perioscan::Test {

namespace {

// Goes through the text once, so the & of an entity just added is not escaped again. Bytes of
// multi-byte UTF-8 characters match no case and pass unchanged.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string Html(const std::string& head, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head + "</head><body>" + body + "</body></html>";
}

// Only the value is escaped; the name goes in as it stands and has to be plain text.
std::string Hidden(const std::string& name, const std::string& value)
{
    return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + Escaped(value) + "\">";
}

// A field that was not sent and one sent empty look the same to the handlers.
std::string Param(const httplib::Request& request, const char* name)
{
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

// Each record is numbered with its own serial, not its place in the list, so serials 3 and 5 give
// "3." and "5.". With no serials the text is a single newline, which keeps the download from being
// empty.
std::string ExportText(const std::vector<int>& serials)
{
    std::string text;
    for (const int serial : serials)
        text += std::to_string(serial) + ".\n【题名】" + SiteTitle(serial) + "\n【作者】张三\n【刊名】中华医学杂志\n\n";
    return text.empty() ? "\n" : text;
}

// The UTF-16 form is little-endian behind its byte order mark FF FE. The converted text is
// dereferenced without a check, so it must be representable in the target encoding. "utf-8" and
// any name not listed give the text unchanged.
std::string Encoded(const std::string& text, const std::string& encoding)
{
    if (encoding == "utf-8-bom")
        return "\xEF\xBB\xBF" + text;
    if (encoding == "utf-16")
        return "\xFF\xFE" + *Platform::FromUtf8(text, "UTF-16LE");
    if (encoding == "gbk")
        return *Platform::FromUtf8(text, "GBK");
    return text;
}

} // namespace

PeriodicalSite::PeriodicalSite()
{
    // Sends one space every 100 ms and does not finish the body by itself; returning false once
    // the stop flag is up ends it. A client therefore sees a page that keeps arriving but does not
    // complete.
    const auto drip = [this](httplib::Response& response) {
        response.set_chunked_content_provider("text/html; charset=utf-8", [this](size_t, httplib::DataSink& sink) {
            if (stopping_)
                return false;
            sink.write(" ", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return !stopping_.load();
        });
    };
    server_.Get("/asp/advanced.asp", [this, drip](const httplib::Request&, httplib::Response& response) {
        ++requests_;
        const SiteSettings site = Settings();
        // The error status is looked at before the drip, so it wins when a test sets both.
        if (site.status != 200) {
            response.status = site.status;
            response.set_content("<html><body>Server Error</body></html>", "text/html");
            return;
        }
        if (site.dripAdvancedPage) {
            drip(response);
            return;
        }
        const auto has = [&](const char* what) { return !site.without.contains(what); };
        // The script looks for the text field in the page first and then in the frame's document,
        // so one script serves both layouts of fieldInFrame. It copies the visible inputs into the
        // hidden search form and submits that.
        std::string script =
            "<script>function AdvanceSearch2() {"
            " var field = document.getElementById('Pso_Ext1_Textfield');"
            " if (!field) field = document.getElementById('fulliframe').contentDocument.getElementById('Pso_Ext1_Textfield');"
            " var form = document.getElementById('SearchForm');"
            " form.expr.value = field.value;"
            " form.begin.value = document.getElementById('Pso_Ext1_BeginYear').value;"
            " form.end.value = document.getElementById('Pso_Ext1_EndYear').value;"
            " form.submit(); }</script>";
        if (!has("AdvanceSearch2"))
            script.clear();
        // The visible inputs stand outside this form, so only what the script copies is sent. The
        // page number starts at 1 for a new search.
        std::string body = "<form id=\"SearchForm\" method=\"post\" action=\"psosearch.asp\">" + Hidden("expr", "") +
                           Hidden("begin", "") + Hidden("end", "") + Hidden("page", "1") + "</form>";
        if (has("Pso_Ext1_Textfield"))
            body += site.fieldInFrame ? "<iframe id=\"fulliframe\" src=\"field.asp\"></iframe>"
                                      : "<textarea id=\"Pso_Ext1_Textfield\"></textarea>";
        if (has("Pso_Ext1_BeginYear"))
            body += "<input id=\"Pso_Ext1_BeginYear\">";
        body += "<input id=\"Pso_Ext1_EndYear\">" + site.advancedExtra;
        response.set_content(Html("<title>高级检索</title>" + script, body), "text/html; charset=utf-8");
    });
    server_.Get("/asp/field.asp", [this](const httplib::Request&, httplib::Response& response) {
        ++requests_;
        response.set_content(Html("", "<textarea id=\"Pso_Ext1_Textfield\"></textarea>"), "text/html; charset=utf-8");
    });
    server_.Post("/asp/psosearch.asp", [this](const httplib::Request& request, httplib::Response& response) {
        ++requests_;
        const SiteSettings site = Settings();
        const std::string expression = Param(request, "expr");
        const std::string begin = Param(request, "begin");
        const std::string end = Param(request, "end");
        // atoi gives 0 for a missing or unreadable number, and that becomes page 1.
        const int page = std::max(1, std::atoi(Param(request, "page").c_str()));
        {
            // The lock covers only the log entries. Settings() takes the same non-recursive mutex,
            // so it must not be called inside this block.
            std::lock_guard lock(mutex_);
            log_.expressions.push_back(expression);
            log_.years.push_back(begin + "-" + end);
            log_.resultPages.push_back(std::to_string(page));
        }
        const auto has = [&](const char* what) { return !site.without.contains(what); };
        // Rounds up to ten records a page: 25 records give 34 / 10 = 3 pages, and 0 records give
        // none.
        const int pages = (site.total + 9) / 10;
        std::string links;
        // The current page is plain text and the others are links. With a linkWindow of 1, page 3
        // of 5 links only to 2 and 4.
        for (int q = 1; q <= pages; ++q) {
            const std::string number = std::to_string(q);
            if (q == page)
                links += "<span>" + number + "</span>";
            else if (site.linkWindow == 0 || std::abs(q - page) <= site.linkWindow)
                links += "<a href=\"#\" onclick=\"GoPage(" + number + ");return false;\">" + number + "</a>";
        }
        // The next-page link does not depend on linkWindow; it is missing only on the last page or
        // beyond it.
        if (page < pages)
            links += "<a href=\"#\" onclick=\"GoPage(" + std::to_string(page + 1) + ");return false;\">下一页</a>";
        std::string rows;
        // Page 3 of 25 records lists serials 21 to 25; a page past the end lists none.
        for (int serial = page * 10 - 9; serial <= std::min(site.total, page * 10); ++serial)
            rows += "<div><input type=\"checkbox\" name=\"rec\" value=\"" + std::to_string(serial) + "\">" +
                    SiteTitle(serial) + "</div>";
        std::string body;
        if (has("trace"))
            body += "<div id=\"trace\">" +
                    (site.trace.empty() ? "共找到 " + std::to_string(site.total) + " 条" : Escaped(site.trace)) + "</div>";
        if (has("ndo"))
            body += "<div id=\"ndo\"><span class=\"info\">页码</span>" +
                    (has("pages") ? "<span class=\"pages\">" + links + "</span>" : std::string()) + "</div>";
        // Carries the expression and years of this search along, so that GoPage repeats the same
        // search with just another page number.
        body += "<form name=\"PageForm\" method=\"post\" action=\"psosearch.asp\">" + Hidden("expr", expression) +
                Hidden("begin", begin) + Hidden("end", end) + Hidden("page", "") + "</form>";
        if (has("All"))
            body += "<input type=\"checkbox\" id=\"All\" onclick=\"SelectAll(this.checked)\">";
        body += rows;
        // The form starts with Type, Prev and Next values that the export page refuses, so it has
        // to be changed before it is sent there.
        if (has("DownForm"))
            body += "<form name=\"DownForm\" method=\"post\" action=\"downselect.asp\">" + Hidden("Type", "1") +
                    Hidden("Prev", "1") + Hidden("Next", "0") + Hidden("Ids", "") + "</form>";
        body += site.resultExtra;
        // SelectAll ticks the boxes of this page only and writes their serials into Ids, such as
        // "21,22,23,24,25"; switching it off empties Ids. GoPage fills the page field that the
        // form leaves blank.
        const std::string script =
            "<script>function GoPage(p) { document.PageForm.page.value = p; document.PageForm.submit(); }"
            "function SelectAll(on) { var ids = []; var boxes = document.getElementsByName('rec');"
            " for (var i = 0; i < boxes.length; ++i) { boxes[i].checked = on; if (on) ids.push(boxes[i].value); }"
            " if (document.DownForm) document.DownForm.Ids.value = ids.join(','); }</script>";
        response.set_content(Html("<title>检索结果</title>" + script, body), "text/html; charset=utf-8");
    });
    server_.Post("/asp/visitdown.asp", [this](const httplib::Request& request, httplib::Response& response) {
        ++requests_;
        const SiteSettings site = Settings();
        // The export page takes the form only as the driver sets it up.
        if (Param(request, "Type") != "6" || Param(request, "Prev") != "0" || Param(request, "Next") != "1") {
            response.set_content(Html("", "wrong export form"), "text/html; charset=utf-8");
            return;
        }
        const std::string ids = Param(request, "Ids");
        if (site.without.contains("frame")) {
            response.set_content(Html("", "no frame"), "text/html; charset=utf-8");
            return;
        }
        // The export fields are not in this page but in its frame, and the serials reach that
        // frame through the address.
        response.set_content("<!DOCTYPE html><html><frameset rows=\"*\"><frame src=\"visitframe.asp?ids=" + ids +
                                 "\"></frameset></html>",
                             "text/html; charset=utf-8");
    });
    server_.Get("/asp/visitframe.asp", [this](const httplib::Request& request, httplib::Response& response) {
        ++requests_;
        const SiteSettings site = Settings();
        const auto has = [&](const char* what) { return !site.without.contains(what); };
        const std::string ids = Param(request, "ids");
        std::string body = "<input type=\"radio\" name=\"radio1\" checked>";
        if (has("radio3"))
            body += "<input type=\"radio\" name=\"radio3\">";
        // A value set by the test wins. Otherwise the serials get a closing comma, so "3,5"
        // becomes "3,5,", while an empty choice stays empty.
        if (has("No"))
            body += Hidden("No", site.exportNo.empty() ? (ids.empty() ? std::string() : ids + ",") : site.exportNo);
        body += Hidden("WXID", "W1,W2,") + Hidden("Class", "J,") + Hidden("Flag", ",0");
        response.set_content(Html("", body), "text/html; charset=utf-8");
    });
    server_.Post("/asp/downtl.asp", [this, drip](const httplib::Request& request, httplib::Response& response) {
        ++requests_;
        const SiteSettings site = Settings();
        {
            // The raw body is noted before the drip is considered, so a test can see the request
            // even when its download does not complete.
            std::lock_guard lock(mutex_);
            log_.exportBodies.push_back(request.body);
        }
        if (site.dripExport) {
            drip(response);
            return;
        }
        // Splits No at the commas and skips empty parts, so "3,5," gives the serials 3 and 5.
        std::vector<int> serials;
        std::stringstream no(Param(request, "No"));
        for (std::string serial; std::getline(no, serial, ',');)
            if (!serial.empty())
                serials.push_back(std::atoi(serial.c_str()));
        // The content type names no charset, so the encoding shows only in the bytes themselves.
        response.set_content(Encoded(ExportText(serials), site.encoding), "application/octet-stream");
    });
    // Started last, when all the routes are in place.
    server_.Start();
}

// The flag goes up first, so that a running drip ends at its next step. The server is stopped here
// because server_ is the first member and is destroyed last, after the mutex, settings and log its
// handlers use.
PeriodicalSite::~PeriodicalSite()
{
    stopping_ = true;
    server_.Stop();
}

// Replaces the settings as a whole. A request already being answered keeps its copy, and the log
// and request count carry on.
void PeriodicalSite::Set(const SiteSettings& settings)
{
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

SiteSettings PeriodicalSite::Settings()
{
    std::lock_guard lock(mutex_);
    return settings_;
}

// Hands out a copy, so a test can read it while the server goes on adding entries.
SiteRequests PeriodicalSite::Log()
{
    std::lock_guard lock(mutex_);
    return log_;
}

// The pattern matches any path, so a GET or POST to whatever address on this server is counted.
OtherPlace::OtherPlace()
{
    const auto count = [this](const httplib::Request&, httplib::Response& response) {
        ++requests_;
        response.set_content("<html><body>elsewhere</body></html>", "text/html");
    };
    server_.Get(".*", count);
    server_.Post(".*", count);
    server_.Start();
}

} // namespace Perioscan::Test
