/*
 * Puts import buttons into the result pages of PubMed, CNKI, Google Scholar and Web of Science,
 * and decides which clicks and navigations of those pages take effect. A finished load or a later
 * page change leads to DisposePage, which has DisposeSite pick the site's Disposal method; that
 * one hands markup and scripts to the page helper. A button's click first reports its mark to the
 * gate, then calls an external method, which Admits checks before the work is queued. Queued steps
 * hold a weak reference because the view may be gone by then, and pageNumber_ tells whether a
 * delayed step still belongs to the page it began on.
 */
#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"

#include <memory>
#include <utility>

#include <wx/base64.h>
#include <wx/combobox.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <json/json.h>
#include <webkit2/webkit2.h>

#include "FolIO/ILIFolder.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/onlinesearch/search/BrowserRequestRules.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchFrmWnd.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/ui/CaptureMenu.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ProgramFileLookup.h"
#include "Platform/FileBytes.h"
#include "SRC/CatchSite.h"
#include "SRC/PageElements.h"
#include "SRC/PageScript.h"
#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"
#include "SRC/UrlQuery.h"

namespace {

// The markup the view adds to the sites' pages. {{PICTURE}} is a button
// picture's address, {{VALUE}} a record's value as a script string; the
// page helper escapes both for the attribute.
constexpr const char* kPubmedSearchButton =
    R"(<button class="button_search nowrap" id="search2" type="button" onclick="{external.PubMedOnSearch('')}" >Search</Button>)";
// ImportThroughPlugin looks up the id downloadfulltext after an import and starts the full text
// download when that box is checked, so the id must stay the same in both places.
constexpr const char* kPubmedBar =
    R"(<DIV><input name="selectall" id="selectall" type="checkbox" onclick="if(this.checked){checkAll(1);}else{checkAll(0);}"/>选择所有条目 <SPAN style='CURSOR: pointer'>&nbsp;<IMG style='VERTICAL-ALIGN:middle' title="保存此页选择题录到Folivex" src="{{PICTURE}}" onclick="{external.ImportPubmedResult(true, getSelectItemPMID())}"/></SPAN><input id="downloadfulltext" type="checkbox"/>导入全文</DIV>)";
// Called with false, ImportPubmedResult takes the value as it stands and counts one record; the
// trimming of trailing commas applies to the bar's list.
constexpr const char* kPubmedRecordButton =
    R"(<SPAN style='CURSOR: pointer'>&nbsp;<IMG style='VERTICAL-ALIGN:middle' title="保存此题录到Folivex" src="{{PICTURE}}" onclick="{external.ImportPubmedResult(false, {{VALUE}})}"/></SPAN>)";
// The result list lives in a frame of the site's own origin: its buttons
// reach the bridge through the page around it.
constexpr const char* kCnkiPageButton =
    R"(<SPAN class="folivexImportSelectItem" style='CURSOR: pointer'>&nbsp;<IMG style='VERTICAL-ALIGN:middle' title="保存此页选择题录到Folivex" src="{{PICTURE}}" onclick="{parent.external.ImportCnkiResult(true, {{VALUE}})}"/></SPAN><input id="downloadfulltext" type="checkbox"/>导入全文)";
// With false, ImportCnkiResult reads the value as a row number counted from 1, with nothing after
// the digits: "3" takes the link of row 3, while "3a" or "0" takes no row.
constexpr const char* kCnkiRecordButton =
    R"(<SPAN style='CURSOR: pointer'>&nbsp;<IMG style='VERTICAL-ALIGN:middle' title="保存此题录到Folivex" src="{{PICTURE}}" onclick="{parent.external.ImportCnkiResult(false, {{VALUE}})}"/></SPAN>)";
// There is no full text box here, unlike in the PubMed bar: ImportGoogleResult passes an empty
// node, so ImportThroughPlugin does not look for one.
constexpr const char* kGoogleBar =
    R"(<DIV><input name="selectall" id="selectall" type="checkbox" onclick="if(this.checked){checkAll(1);}else{checkAll(0);}"/>选择所有条目 <SPAN style='CURSOR: pointer'>&nbsp;<IMG style='VERTICAL-ALIGN:middle' title="保存此页选择题录到Folivex" src="{{PICTURE}}" onclick="{external.ImportGoogleResult(true, getSelectItems())}"/></SPAN></DIV>)";
// The name GoogleSelect ties these boxes to checkAll and getSelectItems in kGoogleScript. The id
// is the same in every copy of the box, so the scripts have to go by the name.
constexpr const char* kGoogleCheckBox =
    R"(<SPAN style='CURSOR: pointer'>&nbsp;<input name="GoogleSelect" id="selectitem" type="checkbox" value="{{VALUE}}"/></SPAN>)";
constexpr const char* kGoogleRecordButton =
    R"(<SPAN style='CURSOR: pointer'>&nbsp;<IMG style='VERTICAL-ALIGN:middle' title="保存此题录到Folivex" src="{{PICTURE}}" onclick="{external.ImportGoogleResult(false, {{VALUE}})}"/></SPAN>)";
constexpr const char* kWosBar =
    R"(<DIV>&nbsp;<input name="selectall" id="selectall" type="checkbox" onclick="if(this.checked){checkAll(1);}else{checkAll(0);}"/><SPAN clase="NEWpageTitle">选择所有条目</SPAN><SPAN style='CURSOR: pointer'>&nbsp;<IMG style='VERTICAL-ALIGN:middle' title="保存此页选择题录到Folivex" src="{{PICTURE}}" onclick="{external.ImportWebOfScienceResult(true, getSelectItems())}"/></SPAN></DIV>)";
// The box is checked before the import because ImportWebOfScienceResult submits the site's own
// form: its text argument serves for the count and the choice of form and does not select a record
// there. Without checkAll(0), records checked earlier would stay checked beside this one.
constexpr const char* kWosRecordButton =
    R"(<SPAN style='CURSOR: pointer'>&nbsp;<IMG style='VERTICAL-ALIGN:middle' title="保存此题录到Folivex" src="{{PICTURE}}" onclick="{checkAll(0);checkItem({{VALUE}});external.ImportWebOfScienceResult(false, {{VALUE}})}"/></SPAN>)";
// Leaves the page's check boxes alone. ImportWebOfScienceResult uses the form records_form when
// the value is exactly "detail", and output_form for any other text.
constexpr const char* kWosFullButton =
    R"(<SPAN style='CURSOR: pointer'>&nbsp;<IMG style='VERTICAL-ALIGN:middle' title="保存此题录到Folivex" src="{{PICTURE}}" onclick="{external.ImportWebOfScienceResult(false, {{VALUE}})}"/></SPAN>)";

// The test for a missing element keeps the script from failing on a page that has no element with
// the id search.
constexpr const char* kHideSearchScript =
    "function hideSearch(){var s=document.getElementById('search');if(s){s.style.display='none';}}";
// Setting checked from a script does not run the box's onclick, so checkAll calls it by hand, and
// just for boxes whose state really changes. getSelectItemPMID ends each value with a comma: boxes
// 11 and 12 give "11,12,", and ImportPubmedResult trims the last comma.
constexpr const char* kPubmedScript =
    "function checkAll(s){var boxes=document.getElementsByName('EntrezSystem2.PEntrez.Pubmed.Pubmed_ResultsPanel."
    "Pubmed_RVDocSum.uid');for(var i=0;i<boxes.length;i++){var b=boxes[i];if(b.type!='checkbox')continue;"
    "if(s==1){if(!b.checked){b.checked=true;if(b.onclick)b.onclick();}}else if(b.checked){b.checked=false;"
    "if(b.onclick)b.onclick();}}}"
    "function getSelectItemPMID(){var r='';var boxes=document.getElementsByName('EntrezSystem2.PEntrez.Pubmed."
    "Pubmed_ResultsPanel.Pubmed_RVDocSum.uid');for(var i=0;i<boxes.length;i++){var b=boxes[i];"
    "if(b.type=='checkbox'&&b.checked)r+=b.value+',';}return r;}";
// These boxes come from kGoogleCheckBox and have no onclick of their own, so setting checked is
// enough here. The list has the same trailing comma as PubMed's, and ImportGoogleResult trims it.
constexpr const char* kGoogleScript =
    "function checkAll(s){var boxes=document.getElementsByName('GoogleSelect');for(var i=0;i<boxes.length;i++)"
    "{if(boxes[i].type=='checkbox')boxes[i].checked=(s==1);}}"
    "function getSelectItems(){var r='';var boxes=document.getElementsByName('GoogleSelect');"
    "for(var i=0;i<boxes.length;i++){if(boxes[i].type=='checkbox'&&boxes[i].checked)r+=boxes[i].value+',';}return r;}";
// The boxes named marked_list_candidates are the page's own; no markup above creates them.
// checkItem stops at the first box with the wanted value and leaves the others as they are, which
// is why the record button clears them first.
constexpr const char* kWosScript =
    "function checkAll(s){var boxes=document.getElementsByName('marked_list_candidates');"
    "for(var i=0;i<boxes.length;i++){if(boxes[i].type=='checkbox')boxes[i].checked=(s==1);}}"
    "function checkItem(v){var boxes=document.getElementsByName('marked_list_candidates');"
    "for(var i=0;i<boxes.length;i++){if(boxes[i].type=='checkbox'&&boxes[i].value==v){boxes[i].checked=true;"
    "return;}}}"
    "function getSelectItems(){var r='';var boxes=document.getElementsByName('marked_list_candidates');"
    "for(var i=0;i<boxes.length;i++){if(boxes[i].type=='checkbox'&&boxes[i].checked)r+=boxes[i].value+',';}"
    "return r;}";

// How often, and how far apart, a page that did not answer while it was
// being changed is asked again.
constexpr int kDisposeTries = 5;
constexpr int kDisposeRetryMilliseconds = 1000;

// The view's methods the sites' import buttons call (names ignore case).
constexpr const char* kImportMethods[] = {"ImportPubmedResult", "ImportCnkiResult", "ImportGoogleResult",
                                          "ImportWebOfScienceResult"};

// One handler shared by all views, made on first use. While it is empty, a click goes to the
// view's own RunImport.
CLIBrowserSearchView::ImportHandler& Imports() {
  static CLIBrowserSearchView::ImportHandler handler;
  return handler;
}

// A picture of the program folder as a data: address: a site's page cannot
// load the program's files.
std::string PictureAddress(const char* name) {
  // A picture that cannot be read gives an empty address; Dispose goes on and sends the markup
  // without it.
  const std::optional<std::string> bytes = Platform::ReadFileBytes(FindProgramFile(std::string("XSLT\\") + name));
  if (!bytes) return std::string();
  return "data:image/png;base64," + wxBase64Encode(bytes->data(), bytes->size()).utf8_string();
}

}  // namespace

// Applies to views that already exist as well, because the handler is looked up when a queued
// click runs and not when the view is built. An empty handler brings RunImport back.
void CLIBrowserSearchView::SetImportHandler(ImportHandler handler) { Imports() = std::move(handler); }

// Policy, request rules, external methods and signal handlers are all in place before the view is
// asked to open a page. addresses_ comes first among them, as the policy, the request rules and
// the later site checks work from it.
CLIBrowserSearchView::CLIBrowserSearchView(wxWindow* parent, wxWindowID id)
    : CDHTMLCtrl(parent, id),
      addresses_(BrowserSites::ReadAddresses()),
      messages_(this, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  SetAllowContextMenu(true);
  SetShowScrollBars(true);
  SetKeepDefaultDownload(true);
  CWebPagePolicy policy = CWebPagePolicy::WebSites();
  for (const std::string& place : BrowserSites::BridgePlaces(addresses_)) policy.AllowPlace(place);
  SetPolicy(policy);
  // Before the view's first page: no request of a page goes out without them.
  ApplyBrowserRequestRules(GetWebView(), BrowserRequestRules(addresses_));
  if (GetWebView()) captureMenu_ = std::make_unique<CCaptureMenu>(GetWebView(), this);
  // Capturing the bare pointer is enough: it points to a string literal of kImportMethods, which
  // lives as long as the program.
  for (const char* method : kImportMethods)
    AddExternalMethod(method, [this, method](const std::vector<std::string>& arguments) {
      // Checked at once and not in the queued step, since by then the view may show another page
      // than the one that called.
      if (!Admits(method)) return;
      // Arguments arrive as text. Anything but "true" counts as a single record, and a missing
      // second argument becomes the empty text, for which the import methods start no import.
      const bool selected = !arguments.empty() && arguments[0] == "true";
      const std::string text = arguments.size() > 1 ? arguments[1] : std::string();
      wxWeakRef<CLIBrowserSearchView> alive(this);
      // The import reads the page and may open boxes: not from inside the
      // page's call.
      CallAfter([alive, method, selected, text] {
        if (!alive) return;
        if (Imports())
          Imports()(alive.get(), method, selected, text);
        else
          alive->RunImport(method, selected, text);
      });
    });
  // The button passes an empty string, which is ignored here; PubmedOnSearch reads the term from
  // the page itself.
  AddExternalMethod("PubmedOnSearch", [this](const std::vector<std::string>&) {
    if (!Admits("PubmedOnSearch")) return;
    // Reading the page waits for it: not from inside the page's call.
    wxWeakRef<CLIBrowserSearchView> alive(this);
    CallAfter([alive] {
      if (alive) alive->PubmedOnSearch();
    });
  });
  SetSink(this);
  WatchControlClicks(GetWebView(), [this](const std::string& note) { OnControlClick(note); });
  // The step is moved out before it runs, because it calls DisposePage, which may store the next
  // step in the same member. Clearing the member afterwards would lose that next try, and
  // assigning to it during the call would destroy the function being run.
  disposeRetry_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (const std::function<void()> step = std::exchange(disposeRetryStep_, nullptr)) step();
  });
  SetTopPageHandler([this](TopPageLoad load, const std::string& url) { OnTopPage(load, url); });
  // After the toolkit's own handler, which has let the navigation through
  // (a refused one never gets here).
  if (GetWebView())
    g_signal_connect(GetWebView()->GetNativeBackend(), "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) -> gboolean {
                       // TRUE tells WebKit that the decision has been made here or will be made
                       // later; FALSE leaves it to the default handling. Decisions about new
                       // windows and responses are left alone.
                       return type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                              static_cast<CLIBrowserSearchView*>(self)->DecideNavigation(decision);
                     }),
                     this);
  Bind(wxEVT_WEBVIEW_NEWWINDOW, &CLIBrowserSearchView::OnNewWindow2, this);
  // Skip lets other handlers see the event too; a failed load has no OnDocumentComplete to rely on
  // for ending the tab's busy state.
  Bind(wxEVT_WEBVIEW_ERROR, [this](wxWebViewEvent& event) {
    event.Skip();
    // The toolkit reports the top page's failures only.
    SetBusy(false);
  });
  wxWeakRef<CLIBrowserSearchView> alive(this);
  // Content that a page changes without a new load reaches the view here. The reference is tested
  // twice: before CallAfter is called on the view, and again when the queued step runs, as the tab
  // can close in between.
  WatchPageChanges(GetWebView(), [alive] {
    if (alive) alive->CallAfter([alive] {
        if (alive) alive->OnDownloadComplete();
      });
  });
}

// The decide-policy handler and the retry step hold a bare this, not a weak reference, so both
// must be cut off here before the members go.
CLIBrowserSearchView::~CLIBrowserSearchView() {
  disposeRetry_.Stop();
  // The page's navigations no longer reach this part of the view.
  if (GetWebView()) g_signal_handlers_disconnect_by_data(GetWebView()->GetNativeBackend(), this);
  StopPageWatching(GetWebView());
  StopControlClicks(GetWebView());
}

// Null when the parent is a window of another kind; callers test for that.
CLIBrowserSearchFrmWnd* CLIBrowserSearchView::GetFrame() const {
  return dynamic_cast<CLIBrowserSearchFrmWnd*>(GetParent());
}

// Does nothing when the view does not sit in a frame within the tabs view, so callers need not
// check.
void CLIBrowserSearchView::SetBusy(bool busy) {
  CLIBrowserSearchFrmWnd* frame = GetFrame();
  auto* tabs = frame ? dynamic_cast<CLISearchTabsView*>(frame->GetParent()) : nullptr;
  if (tabs) tabs->SetTabBusy(frame, busy);
}

// Empty input opens the blank page. An address that AddressOfTyped turns down leaves the page, the
// address box and programsMove_ as they were.
void CLIBrowserSearchView::NavigateTo(const std::string& url) {
  const std::string address = url.empty() ? std::string("about:blank") : BrowserSites::AddressOfTyped(url);
  if (address.empty()) {
    TRACE_LOG(TraceLevel::Warning, "refused to open %s in the browser search", UrlForLog(url).c_str());
    return;
  }
  if (CLIBrowserSearchFrmWnd* frame = GetFrame(); frame && frame->GetAddressBox())
    frame->GetAddressBox()->ChangeValue(wxString::FromUTF8(address));
  // Must be set before Navigate: DecideNavigation compares the browser's request with it to
  // recognise the program's own move to an export address.
  programsMove_ = ExportAddresses::Normalised(address);
  Navigate(wxString::FromUTF8(address));
}

void CLIBrowserSearchView::OnAddressExecute() {
  CLIBrowserSearchFrmWnd* frame = GetFrame();
  wxComboBox* box = frame ? frame->GetAddressBox() : nullptr;
  if (!box) return;
  const wxString text = box->GetValue();
  if (text.empty()) return;
  // The text goes into the list as typed, before NavigateTo judges it. The comparison heeds case,
  // so two spellings that differ in case get an entry each.
  if (box->FindString(text, true) == wxNOT_FOUND) box->Append(text);
  NavigateTo(text.utf8_string());
}

bool CLIBrowserSearchView::OnCommand(int commandId) {
  wxWebView* view = GetWebView();
  if (!view) return false;
  switch (commandId) {
    // The busy state is ended by hand, so the tab does not depend on an event from the load that
    // was cut short.
    case CLIBrowserSearchFrmWnd::kStop:
      view->Stop();
      SetBusy(false);
      return true;
    case CLIBrowserSearchFrmWnd::kRefresh:
      Reload();
      return true;
    case CLIBrowserSearchFrmWnd::kForward:
      GoForward();
      return true;
    case CLIBrowserSearchFrmWnd::kBack:
      GoBack();
      return true;
    default:
      return false;
  }
}

bool CLIBrowserSearchView::IsCommandEnabled(int commandId) const {
  const wxWebView* view = GetWebView();
  if (!view) return false;
  switch (commandId) {
    case CLIBrowserSearchFrmWnd::kStop: return view->IsBusy();
    case CLIBrowserSearchFrmWnd::kRefresh: return CurrentUrl() != "about:blank" && !CurrentUrl().empty();
    case CLIBrowserSearchFrmWnd::kForward: return view->CanGoForward();
    case CLIBrowserSearchFrmWnd::kBack: return view->CanGoBack();
    default: return false;
  }
}

// The range test relies on the four command ids lying between kStop and kBack. An update request
// for an id outside that range is answered with 0, neither enabled nor disabled.
LRESULT CLIBrowserSearchView::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  const int command = static_cast<int>(wParam);
  if (message == WM_COMMAND) return OnCommand(command) ? 1 : 0;
  if (message == WM_UPDATE_COMMAND_UI && command >= CLIBrowserSearchFrmWnd::kStop &&
      command <= CLIBrowserSearchFrmWnd::kBack)
    return IsCommandEnabled(command) ? kCommandEnabled : kCommandDisabled;
  return 0;
}

// A commit just corrects the address box, which may differ from what was typed after a redirect.
// Any other signal is treated as the start of a new page, and what was tied to the old one ends:
// the new page number voids a stored retry and a Web of Science question still open.
void CLIBrowserSearchView::OnTopPage(TopPageLoad load, const std::string& url) {
  if (load == TopPageLoad::kCommitted) {
    if (CLIBrowserSearchFrmWnd* frame = GetFrame(); frame && frame->GetAddressBox())
      frame->GetAddressBox()->ChangeValue(wxString::FromUTF8(url));
    return;
  }
  ++pageNumber_;
  gate_.Close();
  disposeRetry_.Stop();
  // The start comes after the browser's signal, its end (or failure) at
  // once: a load over before its start is handled has nothing to animate,
  // and no end would come to stop it.
  wxWebView* view = GetWebView();
  SetBusy(view && webkit_web_view_is_loading(static_cast<WebKitWebView*>(view->GetNativeBackend())));
}

// Returns true when the view has taken the decision over, false when the browser may go on by
// itself. Form posts are handed to OnFormNavigation in a queued step; other navigations are
// checked right here, and just those whose target is one of the export addresses can be refused.
bool CLIBrowserSearchView::DecideNavigation(void* held) {
  auto* decision = static_cast<WebKitNavigationPolicyDecision*>(held);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const gchar* uri = webkit_uri_request_get_uri(request);
  const gchar* method = webkit_uri_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  // A request without a method counts as GET. The page shown is left empty for now and filled in
  // just before the rule is applied, which for a form post happens later, in OnFormNavigation.
  ExportAddresses::TopNavigation navigation{uri ? uri : "", method ? method : "GET", origin ? origin : "", {}};
  const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
  if (kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED) {
    // The form is read once the browser's callback has returned; the
    // browser holds the navigation meanwhile, and goes on with it when the
    // decision is released undecided (the view went first).
    wxWeakRef<CLIBrowserSearchView> alive(this);
    // One reference is taken here and given back by the last copy of the pointer, so the decision
    // outlives this callback until the queued step has run or been dropped.
    const std::shared_ptr<WebKitPolicyDecision> kept(WEBKIT_POLICY_DECISION(g_object_ref(decision)), g_object_unref);
    CallAfter([alive, kept, navigation] {
      if (alive) alive->OnFormNavigation(kept.get(), navigation);
    });
    return true;
  }
  if (ExportAddresses::TargetOf(navigation.url, addresses_) == ExportAddresses::Target::kNone) return false;
  // Both sides of the comparison are in normalised form, so a different spelling by the browser
  // can still match. The exchange stands first in the condition and therefore runs whatever the
  // kind of navigation: the remembered address vouches for one navigation and is gone, even when
  // it did not match.
  const std::string address = ExportAddresses::Normalised(navigation.url);
  // The program's own move (the address box, a site's start page) goes
  // where the user asked; the toolbar's and the history's where the view
  // has been.
  navigation.programs = address == std::exchange(programsMove_, std::string()) ||
                        kind == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || kind == WEBKIT_NAVIGATION_TYPE_RELOAD ||
                        kind == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
  navigation.shown = CurrentUrl();
  if (ExportAddresses::TopNavigationAllowed(navigation, addresses_)) return false;
  TRACE_LOG(TraceLevel::Warning, "Web of Science export: refused the navigation of %s to %s",
            UrlForLog(navigation.shown).c_str(), UrlForLog(navigation.url).c_str());
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

void CLIBrowserSearchView::OnNewWindow2(wxWebViewEvent& event) {
  // A web page's new window becomes a tab of its own, under the same checks.
  const std::string url = event.GetURL().utf8_string();
  // A tab the page opens at the export addresses would take the session
  // there from any page (a form's target, a script's window).
  if (ExportAddresses::TargetOf(url, addresses_) != ExportAddresses::Target::kNone) {
    TRACE_LOG(TraceLevel::Warning, "Web of Science export: refused a tab of %s for %s",
              UrlForLog(CurrentUrl()).c_str(), UrlForLog(url).c_str());
    return;
  }
  // The search tests the parent and up to three windows above it. If none of them is the main
  // search window, the page's request is dropped.
  wxWindow* ancestor = GetParent();
  for (int up = 0; ancestor && up < 3 && !dynamic_cast<CLISearchMainWnd*>(ancestor); ++up)
    ancestor = ancestor->GetParent();
  auto* window = dynamic_cast<CLISearchMainWnd*>(ancestor);
  if (!window) return;
  // Queued on the main window and without using this view, as the tab that asked may be closed
  // before the new one opens.
  window->CallAfter([window, url] {
    if (CLIBrowserSearchView* view = window->OpenBrowserSearch(0, "")) view->NavigateTo(url);
  });
}

// The number goes up at the end of a load as well as at its start, so a retry or question begun
// while the page was still loading does not pass for one of the finished page.
void CLIBrowserSearchView::OnDocumentComplete(const std::string& url) {
  SetBusy(false);
  ++pageNumber_;
  disposeRetry_.Stop();
  // The page is read after the browser's callback has returned.
  wxWeakRef<CLIBrowserSearchView> alive(this);
  CallAfter([alive, url] {
    if (!alive) return;
    // Title and caption follow whatever document is there now, while the buttons are added just
    // when the address is still that of the load which ended.
    const std::string title = alive->DocumentTitle();
    if (CLIBrowserSearchFrmWnd* frame = alive->GetFrame()) frame->SetPageCaption(BrowserSites::PageCaption(title));
    if (alive->CurrentUrl() != url) return;  // already another page
    alive->DisposePage(url, title, kDisposeTries);
  });
}

// The page number stays the same, since no new page was loaded. Should the page not answer, the
// count starts again with the full number of tries.
void CLIBrowserSearchView::OnDownloadComplete() { DisposePage(CurrentUrl(), DocumentTitle(), kDisposeTries); }

// Adds the buttons unless the page already bears the mark, and asks again later when the helper
// got no answer. Whether that happened is seen by comparing the count of unanswered calls before
// and after, because a false from the Disposal methods can also mean that there is nothing to add
// to.
void CLIBrowserSearchView::DisposePage(const std::string& url, const std::string& title, int triesLeft) {
  disposeRetry_.Stop();
  wxWebView* view = GetWebView();
  const unsigned unanswered = PageHelperUnanswered(view);
  CatchAtSite(CATCH_SITE(this), [&] {
    StartPageWatch(view);
    if (!HasImportMark()) DisposeSite(url, title);
  });
  // A page busy with its own script lets the helper's calls go unanswered
  // (a machine under load, a page's long work after loading): "nothing
  // found" was then no answer, and the buttons would stay away until the
  // page changes. The same page is asked again a little later.
  if (PageHelperUnanswered(view) == unanswered) return;
  // The first try comes at once with triesLeft at 5, the others with 4, 3, 2 and 1, a second
  // apart. When the one with 1 goes unanswered too, the page is given up after four waits.
  if (triesLeft <= 1) {
    TRACE_LOG(TraceLevel::Warning, "%s did not answer while its import buttons were added; given up",
              UrlForLog(url).c_str());
    return;
  }
  const unsigned page = pageNumber_;
  // Number and address must both still match, because a script can change the address without a
  // load and a reload keeps it. The title is read anew, as it may have been missing while the page
  // was busy.
  disposeRetryStep_ = [this, url, page, triesLeft] {
    if (pageNumber_ == page && CurrentUrl() == url) DisposePage(url, DocumentTitle(), triesLeft - 1);
  };
  disposeRetry_.StartOnce(kDisposeRetryMilliseconds);
}

std::string CLIBrowserSearchView::DocumentTitle() {
  // The page's own title: the browser's copy can lag behind the document.
  const std::optional<Json::Value> title = CallPageHelper(GetWebView(), "DocumentTitle", Json::Value(Json::arrayValue));
  return title && title->isString() ? title->asString() : GetWebView()->GetCurrentTitle().utf8_string();
}

// The mark is set just when a Disposal method reports that buttons were put in. A page that was
// not ready stays unmarked, so its next change leads to another attempt.
void CLIBrowserSearchView::DisposeSite(const std::string& url, const std::string& title) {
  bool injected = false;
  switch (BrowserSites::SiteOfPage(url, title.find("Error") != std::string::npos, addresses_)) {
    case BrowserSites::kPubMed: injected = DisposalPubmedSearchResult(url); break;
    case BrowserSites::kCnki: injected = DisposalCnkiSearchResult(url); break;
    case BrowserSites::kGoogleScholar: injected = DisposalGoogleSearchResult(url); break;
    case BrowserSites::kWebOfScience: injected = DisposalWebOfScienceSearchResult(url); break;
    default: return;
  }
  if (injected) SetImportMark();
}

void CLIBrowserSearchView::MarkButtons() {
  Json::Value arguments(Json::arrayValue);
  arguments.append(gate_.MarkButtons());
  CallPageHelper(GetWebView(), "SetControlsMark", arguments);
}

// Handles the notes sent for clicks on the buttons. A note with "end" closes the click; one with
// "mark" and "method" opens it, and Admits asks the same gate when the onclick then calls the
// external method. A note that is no JSON object is ignored.
void CLIBrowserSearchView::OnControlClick(const std::string& note) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(note.data(), note.data() + note.size(), &value, &errors) || !value.isObject()) return;
  if (value.isMember("end")) {
    gate_.ClickEnded();
    return;
  }
  // A missing member reads as null and so fails the string test below.
  const Json::Value& mark = value["mark"];
  const Json::Value& method = value["method"];
  if (!mark.isString() || !method.isString()) return;
  if (!gate_.ClickStarted(mark.asString(), method.asString())) {
    TRACE_LOG(TraceLevel::Warning, "a click on %s carried no open mark", UrlForLog(CurrentUrl()).c_str());
    return;
  }
  // The buttons' next click needs a mark of its own; the page helper is
  // not called from inside the browser's message.
  wxWeakRef<CLIBrowserSearchView> alive(this);
  CallAfter([alive] {
    if (alive) alive->MarkButtons();
  });
}

bool CLIBrowserSearchView::Admits(const std::string& method) {
  const std::string url = CurrentUrl();
  // The title is the browser's copy, not DocumentTitle's: this runs inside the page's call, where
  // waiting for the page helper is not possible.
  const int site = BrowserSites::SiteOfPage(url, GetWebView()->GetCurrentTitle().Find("Error") != wxNOT_FOUND,
                                            addresses_);
  std::string refusal;
  if (gate_.Admit(method, site, &refusal)) return true;
  TRACE_LOG(TraceLevel::Warning, "refused the call of %s from %s: %s", method.c_str(), UrlForLog(url).c_str(),
            refusal.c_str());
  return false;
}

// No answer counts as no mark; DisposePage notices the unanswered call by its count and tries
// again.
bool CLIBrowserSearchView::HasImportMark() {
  const std::optional<Json::Value> marked = CallPageHelper(GetWebView(), "HasImportMark", Json::Value(Json::arrayValue));
  return marked && marked->isBool() && marked->asBool();
}

void CLIBrowserSearchView::SetImportMark() {
  CallPageHelper(GetWebView(), "SetImportMark", Json::Value(Json::arrayValue));
}

// Takes the templates by value because it adds the pictures and the mark to them. A helper that
// does not answer, or answers anything but true, counts as no buttons added.
bool CLIBrowserSearchView::Dispose(const char* site, Json::Value templates) {
  templates["pagePicture"] = PictureAddress("importall.png");
  templates["recordPicture"] = PictureAddress("imporitem.png");
  // In the same step as the buttons: a click may come as soon as they are
  // there.
  templates["controlsMark"] = gate_.MarkButtons();
  Json::Value arguments(Json::arrayValue);
  arguments.append(site);
  arguments.append(templates);
  const std::optional<Json::Value> injected = CallPageHelper(GetWebView(), "Dispose", arguments);
  return injected && injected->isBool() && injected->asBool();
}

namespace {

Json::Value HandleArgument(PageNode node) {
  Json::Value arguments(Json::arrayValue);
  arguments.append(node.handle);
  return arguments;
}

Json::Value Templates(std::initializer_list<std::pair<const char*, std::string>> entries) {
  Json::Value value(Json::objectValue);
  for (const auto& [name, text] : entries) value[name] = text;
  return value;
}

}  // namespace

bool CLIBrowserSearchView::DisposalPubmedSearchResult(const std::string& url) {
  return CatchAtSite(CATCH_SITE(this), [&] {
    // Trailing slashes are cut off before the address goes to the helper: "host/a//" becomes
    // "host/a".
    std::string site = addresses_.pubmed;
    while (site.ends_with('/')) site.pop_back();
    return Dispose("pubmed", Templates({{"url", url}, {"site", site}, {"searchButton", kPubmedSearchButton},
                                        {"hideSearchScript", kHideSearchScript}, {"bar", kPubmedBar},
                                        {"recordButton", kPubmedRecordButton}, {"script", kPubmedScript}}));
  }, false);
}

bool CLIBrowserSearchView::DisposalCnkiSearchResult(const std::string& url) {
  return CatchAtSite(CATCH_SITE(this), [&] {
    // The result frame's own address names the database, else the page's.
    const PageNode frame = GetFrameDocumentAtPath(GetWebView(), PageNode::Document(), "Id=iframeResult");
    // The result frame may not be there yet. False leaves the page unmarked, so a later change of
    // the page brings the search back here.
    if (!frame) return false;
    const std::optional<Json::Value> frameUrl =
        CallPageHelper(GetWebView(), "DocumentUrl", HandleArgument(frame));
    // A frame address with dbPrefix=CJFQ settles it and the page's own is not read; without that
    // value the page's dbPrefix is used. The test below heeds case and lets four databases
    // through, so a page with any other prefix, or none, gets no buttons.
    std::string prefix = frameUrl && frameUrl->isString() ? GetUrlQueryValue(frameUrl->asString(), "dbPrefix") : "";
    if (prefix.empty()) prefix = GetUrlQueryValue(url, "dbPrefix");
    if (prefix != "SCDB" && prefix != "CJFQ" && prefix != "CDMD" && prefix != "CIPD") return false;
    return Dispose("cnki", Templates({{"pageButton", kCnkiPageButton}, {"recordButton", kCnkiRecordButton}}));
  }, false);
}

bool CLIBrowserSearchView::DisposalGoogleSearchResult(const std::string&) {
  return CatchAtSite(CATCH_SITE(this), [&] {
    return Dispose("google", Templates({{"bar", kGoogleBar}, {"checkBox", kGoogleCheckBox},
                                        {"recordButton", kGoogleRecordButton}, {"script", kGoogleScript}}));
  }, false);
}

bool CLIBrowserSearchView::DisposalWebOfScienceSearchResult(const std::string&) {
  return CatchAtSite(CATCH_SITE(this), [&] {
    return Dispose("wos", Templates({{"bar", kWosBar}, {"recordButton", kWosRecordButton},
                                     {"fullButton", kWosFullButton}, {"script", kWosScript}}));
  }, false);
}

// Goes through NavigateTo like a typed address, so the address box follows. A page without the
// field, or an empty term, leaves everything as it is.
void CLIBrowserSearchView::PubmedOnSearch() {
  const PageNode box = QueryHtmlElementPath(GetWebView(), PageNode::Document(), "Id=term");
  if (!box) return;
  const std::optional<Json::Value> value =
      CallPageHelper(GetWebView(), "ElementValue", HandleArgument(box));
  const std::string term = value && value->isString() ? value->asString() : std::string();
  if (term.empty()) return;
  const std::string address = BrowserSites::PubmedSearchAddress(addresses_, term);
  // The test matters because NavigateTo would open the blank page for an empty address.
  if (!address.empty()) NavigateTo(address);
}
