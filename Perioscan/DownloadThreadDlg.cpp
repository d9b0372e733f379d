#include "Perioscan/DownloadThreadDlg.h"

#include "FolIO/import/ImportFilterIds.h"
#include "Perioscan/ExportBody.h"
#include "Perioscan/ImportText.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PerioscanSearch.h"
#include "Perioscan/RecordUpdate.h"
#include "Perioscan/SitePage.h"
#include "Perioscan/TextEncoding.h"
#include "Platform/MemoryStream.h"
#include "SRC/PageScript.h"
#include "SRC/ParseURL.h"
#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <mutex>
#include <regex>

#include <json/value.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/webview.h>

namespace Perioscan {

namespace {

// The dialog's two placeholders, whose places the controls take.
constexpr int kPostPlaceholder = 5021;
constexpr int kResultPlaceholder = 5022;

std::mutex waitsMutex;
DriverWaits driverWaits;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The site's address as given, without its trailing slashes; empty when it
// is no http(s) address.
std::string SiteAddress()
{
    std::string site = PeriodicalSiteAddress();
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    CParseURL parsed;
    if (site.empty() || !parsed.Parse(site) || !parsed.IsWebService() || parsed.GetServer().empty())
        return {};
    return site;
}

} // namespace

namespace {

// Whether the views may go to `url`: the site itself (same scheme, host and
// port) or "about:blank".
bool OnSite(const std::string& url, const std::string& site)
{
    if (url == "about:blank")
        return true;
    CParseURL target;
    CParseURL home;
    return target.Parse(url) && home.Parse(site) && target.IsWebService() &&
           target.GetServiceType() == home.GetServiceType() && target.GetPort() == home.GetPort() &&
           Lower(target.GetServer()) == Lower(home.GetServer()) && target.GetUserName().empty();
}

// The hit count of the text of "trace": its first number, with thousands
// written "1,234" read whole; nothing without one or past the int range.
std::optional<int> TotalOf(const std::string& text)
{
    static const std::regex number(R"(\d{1,3}(?:,\d{3})+(?!\d)|\d+)");
    std::smatch found;
    if (!std::regex_search(text, found, number))
        return std::nullopt;
    std::string digits = found.str();
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    int total = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), total);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return total;
}

std::string MissingOf(const std::optional<Json::Value>& answer)
{
    if (!answer)
        return "the page gave no answer";
    if (answer->isObject() && answer->isMember("missing"))
        return "no element " + (*answer)["missing"].asString();
    if (answer->isObject() && answer->isMember("failed"))
        return "the page's script failed";
    return {};
}

} // namespace

// Watches the loads of one view's page and says when one did not load. The
// browser tells it in two ways. A failed load names its error: the
// network's (no connection) or a refusal of the browser's own policy (an
// address of a kind it cannot open, content it cannot show). A port that
// other protocols use (9 "discard", 25, 6000 ...) it refuses without any
// error: after the navigation to it was allowed, an empty page
// "about:blank" is committed in its place, so nothing of the site arrives.
// The address a load starts with is no guide: while an earlier empty page
// is still committing it already names the next load asked for.
class CPageLoadWatch {
public:
    // `failed` gets the browser's own words for the trace log and the cause
    // for the user.
    using Failed = std::function<void(const std::string& detail, const std::string& cause)>;

    CPageLoadWatch(wxWebView* view, Failed failed)
        : view_(WEBKIT_WEB_VIEW(g_object_ref(view->GetNativeBackend()))), failed_(std::move(failed))
    {
        // Before the toolkit's own handler, which decides: this one notes.
        g_signal_connect(view_, "decide-policy",
                         G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer self) -> gboolean {
                             if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
                                 static_cast<CPageLoadWatch*>(self)->OnNavigation(decision);
                             return FALSE;
                         }),
                         this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent load, gpointer self) {
                             if (load == WEBKIT_LOAD_COMMITTED)
                                 static_cast<CPageLoadWatch*>(self)->OnCommitted(view);
                         }),
                         this);
        g_signal_connect(view_, "load-failed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) -> gboolean {
                             static_cast<CPageLoadWatch*>(self)->OnLoadFailed(uri ? uri : "", error);
                             return FALSE;
                         }),
                         this);
    }

    ~CPageLoadWatch()
    {
        g_signal_handlers_disconnect_by_data(view_, this);
        g_object_unref(view_);
    }

    CPageLoadWatch(const CPageLoadWatch&) = delete;
    CPageLoadWatch& operator=(const CPageLoadWatch&) = delete;

private:
    void OnNavigation(WebKitPolicyDecision* decision)
    {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        requested_ = uri ? uri : "";
    }

    void OnCommitted(WebKitWebView* view)
    {
        const std::string requested = std::exchange(requested_, std::string());
        const gchar* uri = webkit_web_view_get_uri(view);
        if (!uri || std::string(uri) != "about:blank" || requested.empty() || requested == "about:blank")
            return;
        CParseURL parsed;
        const std::string reason = parsed.Parse(requested) && parsed.IsWebService()
                                       ? "浏览器禁止连接端口" + std::to_string(parsed.GetPort())
                                       : "浏览器不能打开这种地址";
        failed_("the browser showed an empty page in place of " + UrlForLog(requested), Refused(reason));
    }

    void OnLoadFailed(const std::string& uri, const GError* error)
    {
        requested_.clear();
        // A load that a newer one replaced: the newer one is awaited.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
            return;
        const std::string detail = "loading " + UrlForLog(uri) + " failed: " + (error->message ? error->message : "");
        failed_(detail, Cause(error));
    }

    static std::string Refused(const std::string& reason) { return std::string(kSiteLoadFailedText) + "（" + reason + "）"; }

    // The browser's own refusals with their reason; the network's failures
    // (no connection, no answer) are the site's, said as they always were.
    static std::string Cause(const GError* error)
    {
        if (error->domain == WEBKIT_POLICY_ERROR) {
            switch (error->code) {
            case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT:
                return Refused("浏览器禁止连接这个端口");
            case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI:
                return Refused("浏览器不能打开这种地址");
            case WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE:
                return Refused("浏览器不能显示网站返回的内容");
            default:
                return Refused("浏览器拒绝打开这个网页");
            }
        }
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL))
            return Refused("浏览器不能打开这种地址");
        return kSiteLoadFailedText;
    }

    WebKitWebView* view_;
    Failed failed_;
    // The address of the last navigation the browser asked about, until a
    // page is committed or the load fails.
    std::string requested_;
};

void SetDriverWaits(const DriverWaits& waits)
{
    std::lock_guard lock(waitsMutex);
    driverWaits = waits;
}

DriverWaits GetDriverWaits()
{
    std::lock_guard lock(waitsMutex);
    return driverWaits;
}

namespace {

// A step gives a page that keeps its script busy as long to answer as a
// page has to load: a busy page is a slow page, not an unreadable one.
std::optional<Json::Value> AskPage(wxWebView* view, const std::string& function, const Json::Value& arguments)
{
    return CallSitePage(view, function, arguments, GetDriverWaits().pageLoad);
}

} // namespace

// --- CCoordinatorPost ---------------------------------------------------------

CCoordinatorPost::CCoordinatorPost(CDownloadThreadDlg& dialog) : dialog_(dialog) {}

void CCoordinatorPost::Start(PerioscanSearch* search)
{
    search_ = search;
    state_ = kIdle;
    resultKnown_ = false;
    ++generation_;
    dialog_.ResultControl().Forget();
    dialog_.ExpectLoad("loading the advanced-search page");
    dialog_.PostControl().Navigate(wxString::FromUTF8(dialog_.Site() + kAdvancedSearchPath));
}

bool CCoordinatorPost::GoToPage(int page)
{
    if (!search_ || !resultKnown_ || page < 1)
        return false;
    ++generation_;
    dialog_.ResultControl().Forget();
    state_ = kGoToWantedPage;
    wantedPage_ = page;
    PostMessage(dialog_.PostControl().GetSafeHwnd(), WM_COORDINATOR_STEP);
    return true;
}

void CCoordinatorPost::OnDocumentComplete(const std::string& url)
{
    // A page that comes when none is awaited (one that came too late, the
    // browser's page for a failed load) starts nothing.
    if (!search_ || !dialog_.ExpectingLoad())
        return;
    const std::string page = Lower(url);
    const bool expected = page == Lower(dialog_.Site() + kAdvancedSearchPath) || page == Lower(dialog_.Site() + kResultPath);
    // The site's own error page (a 500, a 404) holds none of the page's
    // elements: the failure names the site's answer instead.
    if (const int status = dialog_.PostControl().CurrentPageStatus(); expected && status >= 400) {
        dialog_.LoadArrived();
        dialog_.CallAfter([this, status, url] {
            Fail("loading " + UrlForLog(url) + ": the site answered " + std::to_string(status),
                 CDownload::GetHttpStatusText(status));
        });
        return;
    }
    if (page == Lower(dialog_.Site() + kAdvancedSearchPath)) {
        dialog_.LoadArrived();
        state_ = kFillSearchForm;
        PostMessage(dialog_.PostControl().GetSafeHwnd(), WM_COORDINATOR_STEP);
    } else if (page == Lower(dialog_.Site() + kResultPath)) {
        dialog_.LoadArrived();
        PostMessage(dialog_.PostControl().GetSafeHwnd(), WM_COORDINATOR_STEP);
    }
}

void CCoordinatorPost::Step()
{
    // The helper's calls wait in a nested event loop, where a step posted
    // meanwhile would run inside this one: it runs after it instead.
    if (stepping_) {
        PostMessage(dialog_.PostControl().GetSafeHwnd(), WM_COORDINATOR_STEP);
        return;
    }
    if (!search_)
        return;
    stepping_ = true;
    switch (state_) {
    case kFillSearchForm:
        FillSearchForm();
        break;
    case kReadTotal:
        ReadTotal();
        break;
    case kGoToWantedPage:
        GoToWantedPage();
        break;
    case kExport:
        Export();
        break;
    default:
        break;
    }
    stepping_ = false;
}

void CCoordinatorPost::FillSearchForm()
{
    const SearchSettingData setting = ReadSettingData(SearchSettingOf(search_->Task()).Get());
    Json::Value arguments(Json::arrayValue);
    arguments.append(setting.expression);
    arguments.append(setting.beginYear);
    arguments.append(setting.endYear);
    const std::optional<Json::Value> filled = AskPage(dialog_.PostControl().GetWebView(), "FillSearch", arguments);
    if (!filled || !filled->isString()) {
        Fail("filling the search form: " + (filled ? MissingOf(filled) : std::string("the page gave no answer")));
        return;
    }
    if (!filled->asString().empty()) {
        Fail("filling the search form: no element " + filled->asString());
        return;
    }
    state_ = kReadTotal;
    dialog_.ExpectLoad("loading the result page");
    const HRESULT called = CallPageScript(dialog_.PostControl().GetWebView(), "AdvanceSearch2");
    if (FAILED(called))
        Fail(called == DISP_E_UNKNOWNNAME ? "submitting the search form: no script function AdvanceSearch2"
                                          : "submitting the search form: AdvanceSearch2 failed");
}

void CCoordinatorPost::ReadTotal()
{
    const std::optional<Json::Value> trace = AskPage(dialog_.PostControl().GetWebView(), "TraceText", Json::arrayValue);
    if (!trace || !trace->isString()) {
        Fail("reading the hit count: no element trace");
        return;
    }
    const std::optional<int> total = TotalOf(trace->asString());
    if (!total) {
        Fail("reading the hit count: no number in trace");
        return;
    }
    resultKnown_ = true;
    state_ = kGoToWantedPage;
    wantedPage_ = 1;
    const int generation = generation_;
    search_->OnTotal(*total);
    // The search may have ended on a count of nothing.
    if (search_ && generation == generation_)
        PostMessage(dialog_.PostControl().GetSafeHwnd(), WM_COORDINATOR_STEP);
}

void CCoordinatorPost::GoToWantedPage()
{
    state_ = kExport;
    Json::Value arguments(Json::arrayValue);
    arguments.append(wantedPage_);
    const std::optional<Json::Value> link = AskPage(dialog_.PostControl().GetWebView(), "PageLink", arguments);
    if (const std::string missing = MissingOf(link); !missing.empty() || !link->isObject()) {
        Fail("going to page " + std::to_string(wantedPage_) + ": " + (missing.empty() ? "no answer" : missing));
        return;
    }
    if ((*link)["clicked"].asBool()) {
        state_ = kGoToWantedPage;
        dialog_.ExpectLoad("loading result page " + std::to_string(wantedPage_));
        return;
    }
    // No link: the page shown is the one exported, under its own serials.
    const Json::Value& shown = (*link)["shown"];
    exportPage_ = shown.isInt() && shown.asInt() > 0 ? shown.asInt() : wantedPage_;
    PostMessage(dialog_.PostControl().GetSafeHwnd(), WM_COORDINATOR_STEP);
}

void CCoordinatorPost::Export()
{
    const std::optional<Json::Value> form = AskPage(dialog_.PostControl().GetWebView(), "PrepareExport", Json::arrayValue);
    if (const std::string missing = MissingOf(form); !missing.empty() || !form->isObject() || !(*form)["fields"].isArray()) {
        Fail("exporting page " + std::to_string(exportPage_) + ": " + (missing.empty() ? "no answer" : missing));
        return;
    }
    std::vector<std::pair<std::string, std::string>> fields;
    for (const Json::Value& pair : (*form)["fields"])
        if (pair.isArray() && pair.size() == 2 && pair[0].isString() && pair[1].isString())
            fields.emplace_back(pair[0].asString(), pair[1].asString());
    state_ = kWaitForExportPage;
    dialog_.ExpectLoad("loading the export page");
    dialog_.ResultControl().PostExportForm(generation_, std::move(fields), (*form)["charset"].asString());
}

void CCoordinatorPost::OnExportFields(int generation, const std::string& body)
{
    if (!search_ || generation != generation_)
        return;
    dialog_.LoadArrived();
    dialog_.DownloadExport(generation, body);
}

void CCoordinatorPost::OnExportAnswer(int generation, bool ok, const std::string& bytes, const std::string& error)
{
    if (!search_ || generation != generation_)
        return;
    const std::string step = "the export download of page " + std::to_string(exportPage_);
    // Nothing was found: whatever the site answers for its empty export
    // lists nothing, and nothing failed.
    if (ok && search_->Total() <= 0) {
        const std::optional<std::string> text = DecodeExportAnswer(bytes);
        CComPtr<IIORecordset> records;
        if (text)
            ImportText(search_->Task(), FolIO::kPeriodicalTextFilterId, *text, records);
        search_->OnPageRecords(exportPage_, records.Get());
        return;
    }
    if (!ok) {
        Fail(step + ": the download failed", error);
        return;
    }
    if (bytes.empty()) {
        Fail(step + ": an empty answer", kExportUnreadableText);
        return;
    }
    const std::optional<std::string> text = DecodeExportAnswer(bytes);
    if (!text) {
        Fail(step + ": an answer in no known encoding", kExportUnreadableText);
        return;
    }
    CComPtr<IIORecordset> records;
    std::int32_t count = 0;
    if (FAILED(ImportText(search_->Task(), FolIO::kPeriodicalTextFilterId, *text, records)) || !records ||
        FAILED(records->get_Count(&count)) || count <= 0) {
        Fail(step + ": the answer held no records", kExportUnreadableText);
        return;
    }
    search_->OnPageRecords(exportPage_, records.Get());
}

void CCoordinatorPost::Fail(const std::string& step, const std::string& cause)
{
    if (!search_)
        return;
    TRACE_LOG(TraceLevel::Warning, "Perioscan: %s; the search stops here", step.c_str());
    if (dialog_.ExpectingLoad())
        dialog_.AbandonPages();
    dialog_.LoadArrived();
    dialog_.ResultControl().Forget();
    ++generation_;
    state_ = kIdle;
    if (PerioscanSearch* search = search_)
        search->OnDriverFailed(SiteFailureText(dialog_.Site(), cause));
}

void CCoordinatorPost::Stop()
{
    search_ = nullptr;
    ++generation_;
    state_ = kIdle;
}

// --- CDHTMLCtrlPost ---------------------------------------------------------------

LRESULT CDHTMLCtrlPost::WindowProc(UINT message, WPARAM, LPARAM)
{
    if (message == WM_COORDINATOR_STEP)
        coordinator_.Step();
    return 0;
}

// --- CDHTMLCtrlResult -------------------------------------------------------------

CDHTMLCtrlResult::CDHTMLCtrlResult(CCoordinatorPost& coordinator, std::string site)
    : coordinator_(coordinator), site_(std::move(site))
{
    SetSink(this);
}

void CDHTMLCtrlResult::PostExportForm(int generation, std::vector<std::pair<std::string, std::string>> fields,
                                      std::string charset)
{
    generation_ = generation;
    submitted_ = false;
    fields_ = std::move(fields);
    charset_ = std::move(charset);
    Navigate("about:blank");
}

void CDHTMLCtrlResult::Forget()
{
    generation_ = -1;
    fields_.clear();
}

void CDHTMLCtrlResult::OnDocumentComplete(const std::string& url)
{
    if (generation_ != coordinator_.Generation())
        return;
    // Never inside the browser's callback: the helper waits for the page.
    if (url == "about:blank" && !submitted_)
        CallAfter([this] { SubmitForm(); });
    else if (submitted_ && url == site_ + kExportPagePath)
        CallAfter([this] { ReadExportPage(); });
}

void CDHTMLCtrlResult::SubmitForm()
{
    if (generation_ != coordinator_.Generation() || submitted_)
        return;
    Json::Value fields(Json::arrayValue);
    for (const auto& [name, value] : fields_) {
        Json::Value pair(Json::arrayValue);
        pair.append(name);
        pair.append(value);
        fields.append(pair);
    }
    Json::Value arguments(Json::arrayValue);
    arguments.append(site_ + kExportPagePath);
    arguments.append(fields);
    arguments.append(charset_);
    submitted_ = true;
    const std::optional<Json::Value> sent = AskPage(GetWebView(), "SubmitExport", arguments);
    if (!sent || !sent->isBool() || !sent->asBool())
        coordinator_.Fail("posting the export form");
}

void CDHTMLCtrlResult::ReadExportPage()
{
    const int generation = generation_;
    if (generation != coordinator_.Generation())
        return;
    generation_ = -1;
    const std::optional<Json::Value> values = AskPage(GetWebView(), "ExportFields", Json::arrayValue);
    if (const std::string missing = MissingOf(values); !missing.empty() || !values->isObject()) {
        coordinator_.Fail("reading the export page: " + (missing.empty() ? "no answer" : missing));
        return;
    }
    const auto text = [&](const char* name) {
        const Json::Value& value = (*values)[name];
        return value.isString() ? value.asString() : std::string();
    };
    const std::optional<std::string> body =
        BuildExportBody({text("No"), text("WXID"), text("Class"), text("Flag")});
    if (!body) {
        coordinator_.Fail("reading the export page: a field GBK cannot hold");
        return;
    }
    coordinator_.OnExportFields(generation, *body);
}

// --- CDownloadThreadDlg ---------------------------------------------------------

CDownloadThreadDlg::CDownloadThreadDlg(std::string site)
    : wxFrame(nullptr, wxID_ANY, "Download...", wxDefaultPosition, wxSize(640, 480),
              wxCAPTION | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR),
      site_(std::move(site)), coordinator_(*this), loadTimer_(this),
      stop_(std::make_shared<std::atomic<bool>>(false)), alive_(std::make_shared<CDownloadThreadDlg*>(this))
{
    Hide();
    new wxStaticText(this, kPostPlaceholder, wxString(), wxPoint(0, 0), wxSize(320, 480));
    new wxStaticText(this, kResultPlaceholder, wxString(), wxPoint(320, 0), wxSize(320, 480));
    post_ = new CDHTMLCtrlPost(coordinator_);
    result_ = new CDHTMLCtrlResult(coordinator_, site_);
    const CWebPagePolicy policy = CWebPagePolicy::WebSites().WithoutBridge();
    for (CDHTMLCtrl* control : {static_cast<CDHTMLCtrl*>(post_), static_cast<CDHTMLCtrl*>(result_)})
        control->SetPolicy(policy);
    post_->SetSink(&coordinator_);
    if (!post_->CreateFromStatic(kPostPlaceholder, this) || !post_->GetWebView())
        post_ = nullptr;
    if (!result_->CreateFromStatic(kResultPlaceholder, this) || !result_->GetWebView())
        result_ = nullptr;
    if (post_)
        KeepToSite(*post_);
    if (result_)
        KeepToSite(*result_);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (!loadStep_.empty())
            coordinator_.Fail(loadStep_ + ": the page did not finish loading in time", kSiteTimeoutText);
    });
}

CDownloadThreadDlg::~CDownloadThreadDlg()
{
    // The controls call the coordinator, which goes before the frame's
    // children would.
    loadWatches_.clear();
    DestroyChildren();
    alive_.reset();
    loadTimer_.Stop();
    stop_->store(true);
    for (std::thread& download : downloads_)
        download.join();
}

void CDownloadThreadDlg::KeepToSite(CDHTMLCtrl& control)
{
    // Bound after the control's own handler, so it is asked first.
    control.GetWebView()->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& event) {
        const std::string url = event.GetURL().utf8_string();
        if (OnSite(url, site_)) {
            event.Skip();
            return;
        }
        // The browser does not say whether a frame or the page itself was
        // to move: either would load another place, so the search ends.
        event.Veto();
        TRACE_LOG(TraceLevel::Warning, "Perioscan: refused a page of another place: %s", UrlForLog(url).c_str());
        CallAfter([this] { coordinator_.Fail("a page led to another place", kSiteLeftText); });
    });
    // The toolkit's error event says no more than "other" for the browser's
    // errors, a load cancelled by the next one included, and nothing for a
    // refused port: the browser itself is asked.
    loadWatches_.push_back(std::make_unique<CPageLoadWatch>(
        control.GetWebView(),
        [this](const std::string& detail, const std::string& cause) { OnLoadFailed(detail, cause); }));
}

void CDownloadThreadDlg::OnLoadFailed(const std::string& detail, const std::string& cause)
{
    if (loadStep_.empty())
        return;
    const std::string step = loadStep_;
    // Never inside the browser's signal: the failure navigates the views.
    CallAfter([this, step, detail, cause] {
        if (loadStep_ == step)
            coordinator_.Fail(step + ": " + detail, cause);
    });
}

void CDownloadThreadDlg::ExpectLoad(const std::string& step)
{
    loadStep_ = step;
    loadTimer_.StartOnce(static_cast<int>(GetDriverWaits().pageLoad.count()));
}

void CDownloadThreadDlg::AbandonPages()
{
    // A page given up on may never end (a site that streams it forever):
    // an empty page in its place ends its load.
    for (CDHTMLCtrl* control : {static_cast<CDHTMLCtrl*>(post_), static_cast<CDHTMLCtrl*>(result_)})
        if (control)
            control->Navigate("about:blank");
}

void CDownloadThreadDlg::LoadArrived()
{
    loadStep_.clear();
    loadTimer_.Stop();
}

void CDownloadThreadDlg::DownloadExport(int generation, std::string body)
{
    const DriverWaits waits = GetDriverWaits();
    const std::string url = site_ + kExportDownloadPath;
    std::weak_ptr<CDownloadThreadDlg*> alive = alive_;
    downloads_.emplace_back([generation, body = std::move(body), url, waits, alive, stop = stop_] {
        CDownload download(stop);
        download.SetMaxBodyBytes(waits.exportLimit);
        download.SetDeadline(waits.exportDeadline);
        download.SetTimeout(std::min(waits.exportDeadline, CDownload::kDefaultTimeout));
        download.SetIdleTimeout(std::min(waits.exportDeadline, CDownload::kDefaultIdleTimeout));
        auto stream = CMemoryStream::Create();
        const bool ok = download.DownloadToStream(url, stream.Get(), body.data(), static_cast<int>(body.size()));
        const std::vector<std::uint8_t>& bytes = stream->Bytes();
        std::string answer(bytes.begin(), bytes.end());
        if (!wxTheApp || stop->load())
            return;
        wxTheApp->CallAfter([alive, generation, ok, answer = std::move(answer), error = download.GetErrorText()] {
            if (const std::shared_ptr<CDownloadThreadDlg*> dialog = alive.lock())
                (*dialog)->coordinator_.OnExportAnswer(generation, ok, answer, error);
        });
    });
}

LRESULT CDownloadThreadDlg::WindowProc(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_DOWNLOAD_READY:
        return post_ && result_ && !closed_ ? 1 : 0;
    case WM_DOWNLOAD_START:
        if (closed_ || !post_ || !result_ || !wParam)
            return 0;
        coordinator_.Start(reinterpret_cast<PerioscanSearch*>(wParam));
        return 1;
    case WM_DOWNLOAD_CLOSE:
        Close();
        return 1;
    case WM_DOWNLOAD_RESULTCTRL:
        return reinterpret_cast<LRESULT>(result_);
    case WM_DOWNLOAD_GOTOPAGE:
        return !closed_ && coordinator_.GoToPage(static_cast<int>(wParam)) ? 1 : 0;
    default:
        return 0;
    }
}

void CDownloadThreadDlg::Close()
{
    if (closed_)
        return;
    closed_ = true;
    coordinator_.Stop();
    LoadArrived();
    stop_->store(true);
    Detach();
    // Perhaps called from inside one of its own steps: it goes once idle.
    Destroy();
}

// --- CDownloadThread -------------------------------------------------------------

CDownloadThread::~CDownloadThread()
{
    Close();
}

bool CDownloadThread::Start(PerioscanSearch& search)
{
    Close();
    const std::string site = SiteAddress();
    if (site.empty()) {
        TRACE_LOG(TraceLevel::Warning, "Perioscan: no site address (PerioscanSite) to search");
        return false;
    }
    auto* dialog = new CDownloadThreadDlg(site);
    dialog_ = dialog->GetSafeHwnd();
    if (!SendMessage(dialog_, WM_DOWNLOAD_READY)) {
        Close();
        return false;
    }
    return SendMessage(dialog_, WM_DOWNLOAD_START, reinterpret_cast<WPARAM>(&search)) != 0;
}

bool CDownloadThread::GoToPage(int page)
{
    return page > 0 && SendMessage(dialog_, WM_DOWNLOAD_GOTOPAGE, static_cast<WPARAM>(page)) != 0;
}

void CDownloadThread::Close()
{
    SendMessage(dialog_, WM_DOWNLOAD_CLOSE);
    dialog_ = HWND();
}

void InstallSiteDriver()
{
    SetPeriodicalDriverFactory([]() -> std::unique_ptr<IPeriodicalDriver> {
        if (!wxTheApp || !wxTheApp->IsGUI())
            return nullptr;
        return std::make_unique<CDownloadThread>();
    });
}

} // namespace Perioscan
