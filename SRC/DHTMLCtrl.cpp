#include "SRC/DHTMLCtrl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include <json/json.h>
#include <webkit2/webkit2.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "SRC/BridgeMessage.h"
#include "SRC/CompactJson.h"
#include "SRC/PageKeyboard.h"
#include "SRC/RandomToken.h"
#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"
#include "SRC/WebDownloads.h"
#include "SRC/WebPageOpen.h"

namespace {

// An address as the browser reports it in its decisions, whatever form the
// owner gave it in: scheme and host in small letters, no default port, the
// path of a web address never empty, escapes decoded.
std::string ComparableAddress(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_SCHEME_NORMALIZE),
                          nullptr);
  if (!uri) return url;
  std::string text = g_uri_get_scheme(uri);
  text += ':';
  if (const char* host = g_uri_get_host(uri)) {
    text += "//";
    if (const char* user = g_uri_get_userinfo(uri)) text += std::string(user) + '@';
    for (const char* c = host; *c; ++c) text += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (g_uri_get_port(uri) > 0) text += ':' + std::to_string(g_uri_get_port(uri));
  }
  text += g_uri_get_path(uri);
  if (const char* query = g_uri_get_query(uri)) text += std::string("?") + query;
  if (const char* fragment = g_uri_get_fragment(uri)) text += std::string("#") + fragment;
  g_uri_unref(uri);
  return text;
}

// The address of the page a step back or forward in the view's history.
std::string HistoryAddress(wxWebView* view, WebKitBackForwardListItem* (*step)(WebKitBackForwardList*)) {
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  WebKitBackForwardListItem* item = step(webkit_web_view_get_back_forward_list(native));
  const gchar* uri = item ? webkit_back_forward_list_item_get_uri(item) : nullptr;
  return uri ? uri : "";
}

// The name under which the external object's calls arrive; pages never use
// it themselves.
constexpr const char* kMessageHandler = "folivexExternal";

constexpr const char* kHideScrollBars = "html, body { overflow: hidden !important; }";

// Before any script of the page runs: window.external with the owner's
// methods. METHODS, LOOKUPS and SECRET are replaced by JSON. The secret
// stays inside this closure: only calls through these functions carry it.
constexpr const char* kExternalObject = R"js(
(function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.folivexExternal;
  var post = handler && handler.postMessage.bind(handler);
  var stringify = JSON.stringify;
  var create = Object.create;
  var secret = SECRET;
  var external = {};
  METHODS.forEach(function (name) {
    external[name] = function () {
      var args = [];
      for (var i = 0; i < arguments.length; ++i) args[i] = String(arguments[i]);
      // No prototype: a page's toJSON never sees the secret.
      var message = create(null);
      message.secret = secret;
      message.method = name;
      message.args = args;
      if (post) post(stringify(message));
    };
  });
  var lookups = LOOKUPS;
  Object.keys(lookups).forEach(function (name) {
    var table = lookups[name];
    external[name] = function (key) {
      key = String(key).toLowerCase();
      for (var k in table) if (k.toLowerCase() === key) return table[k];
      return undefined;
    };
  });
  // Method names are matched without regard to case, as pages of the old
  // browser called them.
  var named = typeof Proxy === 'function' ? new Proxy(external, {
    get: function (target, property) {
      if (property in target || typeof property !== 'string') return target[property];
      var wanted = property.toLowerCase();
      for (var k in target) if (k.toLowerCase() === wanted) return target[k];
      return undefined;
    }
  }) : external;
  try {
    Object.defineProperty(window, 'external', { value: named, configurable: true, writable: true });
  } catch (e) {
    window.external = named;
  }
})();
)js";

// Alerts, confirmations and prompts of a page answer at once without a box:
// WebKit's own box would run a nested loop and stop the page's scripts.
gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  return TRUE;
}

// Set on the native view of a view whose pages must get nothing of the
// program's scheme.
constexpr const char* kRefusesProgramScheme = "folivex-refuses-program-scheme";

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether the navigation the browser is deciding now was a user's click on
// a link: set on the native view before any handler of the decision runs
// (the toolkit's event carries no navigation action).
constexpr const char* kUserClick = "folivex-user-click";

gboolean NoteNavigationAction(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count < 3) return TRUE;
  GObject* view = G_OBJECT(g_value_get_object(&values[0]));
  GObject* decision = G_OBJECT(g_value_get_object(&values[1]));
  bool click = false;
  if (decision && WEBKIT_IS_NAVIGATION_POLICY_DECISION(decision)) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    // A script's move inside a click's handler has the gesture but is no
    // link; a script's click on a link has no gesture.
    click = action && webkit_navigation_action_is_user_gesture(action) &&
            webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  }
  if (view) g_object_set_data(view, kUserClick, GINT_TO_POINTER(click ? 1 : 0));
  return TRUE;  // stays for every later decision
}

// The browser's own entries of a page's menu in the program's language;
// entries not named here (spelling, input methods, downloads, media, the
// inspector) are left out. The owner's entries are its own.
struct MenuLabel {
  WebKitContextMenuAction action;
  const char* label;
};
constexpr MenuLabel kMenuLabels[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "后退"},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "前进"},
    {WEBKIT_CONTEXT_MENU_ACTION_STOP, "停止"},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, "刷新"},
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "剪切"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "复制"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "粘贴"},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "删除"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "全选"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, "打开链接"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, "在新窗口中打开链接"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, "复制链接地址"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, "复制图片"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, "复制图片地址"},
};

void TranslateMenu(WebKitContextMenu* menu) {
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  bool lastWasSeparator = true;  // none at the top
  for (GList* at = items; at; at = at->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(at->data);
    if (webkit_context_menu_item_is_separator(item)) {
      if (lastWasSeparator) webkit_context_menu_remove(menu, item);
      lastWasSeparator = true;
      continue;
    }
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    const MenuLabel* label = std::find_if(std::begin(kMenuLabels), std::end(kMenuLabels),
                                          [&](const MenuLabel& known) { return known.action == action; });
    if (action == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM) {
      lastWasSeparator = false;
      continue;
    }
    const gint position = g_list_index(webkit_context_menu_get_items(menu), item);
    webkit_context_menu_remove(menu, item);
    if (label == std::end(kMenuLabels)) continue;
    webkit_context_menu_insert(menu, webkit_context_menu_item_new_from_stock_action_with_label(action, label->label),
                               position);
    lastWasSeparator = false;
  }
  g_list_free(items);
  // Nor one at the bottom.
  const guint count = webkit_context_menu_get_n_items(menu);
  if (count > 0) {
    WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, count - 1);
    if (webkit_context_menu_item_is_separator(last)) webkit_context_menu_remove(menu, last);
  }
}

void WatchNavigationActions() {
  static const bool added = [] {
    const guint signal = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
    g_signal_add_emission_hook(signal, 0, NoteNavigationAction, nullptr, nullptr);
    return true;
  }();
  (void)added;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

}  // namespace

CDHTMLCtrl::CDHTMLCtrl() = default;

CDHTMLCtrl::CDHTMLCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  Create(parent, id, pos, size);
}

CDHTMLCtrl::~CDHTMLCtrl() {
  keyboard_.reset();
  if (!view_) return;
  auto* native = static_cast<WebKitWebView*>(view_->GetNativeBackend());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native);
  g_signal_handlers_disconnect_by_data(native, this);
  g_signal_handlers_disconnect_by_data(content, this);
  webkit_user_content_manager_unregister_script_message_handler(content, kMessageHandler);
}

bool CDHTMLCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  if (!wxPanel::Create(parent, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE)) return false;
  // No address: the browser still loads an empty page first, but asks no
  // one whether it may (no navigation event reaches the owner).
  view_ = wxWebView::New(this, wxID_ANY, wxString());
  if (!view_) return false;
  WatchNavigationActions();
  KeepDownloads(view_);
  keyboard_ = std::make_unique<CPageKeyboard>(view_);
  creationLoad_ = true;
  g_signal_connect(view_->GetNativeBackend(), "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
  // A load the page started (a link, a refresh) gets the options of its
  // time and a new secret; the owner's loads got theirs when asked for.
  // Frames start no load of the view.
  g_signal_connect(view_->GetNativeBackend(), "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent load, gpointer self) {
                     auto* control = static_cast<CDHTMLCtrl*>(self);
                     // The empty page of the view's making comes first and
                     // whole, before any load of the owner, and none of the
                     // owner's requests is decided by it.
                     if (control->creationLoad_) {
                       if (load == WEBKIT_LOAD_FINISHED) control->creationLoad_ = false;
                       return;
                     }
                     if (load == WEBKIT_LOAD_COMMITTED) control->TellTopPage(TopPageLoad::kCommitted);
                     if (load != WEBKIT_LOAD_STARTED) return;
                     control->TellTopPage(TopPageLoad::kStarted);
                     if (control->ownerLoadStarting_)
                       control->ownerLoadStarting_ = false;
                     else
                       control->ApplyOptions();
                   }),
                   this);
  g_signal_connect(view_->GetNativeBackend(), "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer self) {
                     auto* control = static_cast<CDHTMLCtrl*>(self);
                     if (!control->contextMenu_) {
                       TranslateMenu(menu);
                       return FALSE;
                     }
                     control->CallAfter([control] {
                       if (control->contextMenu_) control->contextMenu_();
                     });
                     return TRUE;
                   }),
                   this);
  // The bridge's handler goes to the browser itself: the toolkit's own
  // registration runs a script and waits for its answer, which holds the
  // user-interface thread until the view's page process has started.
  WebKitUserContentManager* content =
      webkit_web_view_get_user_content_manager(static_cast<WebKitWebView*>(view_->GetNativeBackend()));
  g_signal_connect(content, (std::string("script-message-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
                     char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
                     static_cast<CDHTMLCtrl*>(self)->OnScriptMessage(text ? text : "");
                     g_free(text);
                   }),
                   this);
  webkit_user_content_manager_register_script_message_handler(content, kMessageHandler);
  view_->Bind(wxEVT_WEBVIEW_NAVIGATING, &CDHTMLCtrl::OnNavigating, this);
  view_->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CDHTMLCtrl::OnNewWindow, this);
  view_->Bind(wxEVT_WEBVIEW_LOADED, &CDHTMLCtrl::OnLoaded, this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(view_, 1, wxEXPAND);
  SetSizer(sizer);
  ApplyOptions();
  return true;
}

void CDHTMLCtrl::HoldKeys() {
  if (keyboard_) keyboard_->Hold();
}

void CDHTMLCtrl::ReleaseKeys() {
  if (keyboard_) keyboard_->Release();
}

bool CDHTMLCtrl::CreateFromStatic(int controlId, wxWindow* parent) {
  wxWindow* placeholder = parent ? parent->FindWindow(controlId) : nullptr;
  if (!placeholder || placeholder == parent) return false;
  const wxRect rect = placeholder->GetRect();
  placeholder->Destroy();
  if (!Create(parent, controlId, rect.GetPosition(), rect.GetSize())) return false;
  Show();
  Navigate("about:blank");
  return true;
}

void CDHTMLCtrl::SetTopPageHandler(std::function<void(TopPageLoad load, const std::string& url)> handler) {
  topPage_ = std::move(handler);
}

void CDHTMLCtrl::TellTopPage(TopPageLoad load) {
  if (!topPage_) return;
  const std::string url = load == TopPageLoad::kCommitted ? CurrentUrl() : std::string();
  // The owner's box and marks change outside the browser's signal.
  CallAfter([this, load, url] {
    if (topPage_) topPage_(load, url);
  });
}

void CDHTMLCtrl::SetContextMenuHandler(std::function<void()> handler) {
  contextMenu_ = std::move(handler);
}

void CDHTMLCtrl::AddExternalMethod(const std::string& name, ExternalMethod method) {
  methods_[name] = std::move(method);
}

void CDHTMLCtrl::SetExternalLookup(const std::string& name, const std::map<std::string, ExternalValue>& values) {
  lookups_[name] = values;
}

void CDHTMLCtrl::AskFor(const std::string& url) {
  // Requests the browser dropped unasked (a newer one replaced them) must not
  // pile up; a handful covers requests made faster than they are decided.
  constexpr std::size_t kKept = 8;
  ownerAddresses_.push_back(ComparableAddress(url));
  if (ownerAddresses_.size() > kKept) ownerAddresses_.pop_front();
}

void CDHTMLCtrl::Navigate(const wxString& url) {
  if (!view_) return;
  ApplyOptions();
  AskFor(url.utf8_string());
  ownerLoadStarting_ = true;
  view_->LoadURL(url);
}

void CDHTMLCtrl::GoBack() {
  if (!view_ || !view_->CanGoBack()) return;
  AskFor(HistoryAddress(view_, webkit_back_forward_list_get_back_item));
  view_->GoBack();
}

void CDHTMLCtrl::GoForward() {
  if (!view_ || !view_->CanGoForward()) return;
  AskFor(HistoryAddress(view_, webkit_back_forward_list_get_forward_item));
  view_->GoForward();
}

void CDHTMLCtrl::Reload() {
  if (!view_) return;
  AskFor(CurrentUrl());
  view_->Reload();
}

void CDHTMLCtrl::ShowPage(const std::string& html, const wxString& baseUrl) {
  if (!view_) return;
  ApplyOptions();
  AskFor(baseUrl.empty() ? std::string("about:blank") : baseUrl.utf8_string());
  ownerLoadStarting_ = true;
  GBytes* bytes = g_bytes_new(html.data(), html.size());
  webkit_web_view_load_bytes(static_cast<WebKitWebView*>(view_->GetNativeBackend()), bytes, "text/html", nullptr,
                             baseUrl.utf8_str());
  g_bytes_unref(bytes);
}

std::string CDHTMLCtrl::CurrentUrl() const {
  const gchar* uri = view_ ? webkit_web_view_get_uri(static_cast<WebKitWebView*>(view_->GetNativeBackend())) : nullptr;
  return uri ? uri : "";
}

int CDHTMLCtrl::CurrentPageStatus() const {
  if (!view_) return 0;
  WebKitWebResource* page = webkit_web_view_get_main_resource(static_cast<WebKitWebView*>(view_->GetNativeBackend()));
  WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
  return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

std::string CDHTMLCtrl::ExternalObjectScript() const {
  Json::Value methods(Json::arrayValue);
  for (const auto& [name, method] : methods_) methods.append(name);
  Json::Value lookups(Json::objectValue);
  for (const auto& [name, values] : lookups_) {
    Json::Value table(Json::objectValue);
    for (const auto& [key, value] : values) {
      if (const auto* text = std::get_if<std::string>(&value))
        table[key] = *text;
      else
        table[key] = std::get<int>(value);
    }
    lookups[name] = table;
  }
  std::string script = kExternalObject;
  ReplaceAll(script, "METHODS", WriteJson(methods));
  ReplaceAll(script, "LOOKUPS", WriteJson(lookups));
  ReplaceAll(script, "SECRET", WriteJson(Json::Value(secret_)));
  return script;
}

void CDHTMLCtrl::ApplyOptions() {
  char secret[40];
  std::snprintf(secret, sizeof secret, "%016llx%016llx", static_cast<unsigned long long>(RandomToken64()),
                static_cast<unsigned long long>(RandomToken64()));
  secret_ = secret;

  // With the owner's menu the browser's stays away too (the handler below
  // answers the click).
  view_->EnableContextMenu(allowContextMenu_ || contextMenu_);
  auto* native = static_cast<WebKitWebView*>(view_->GetNativeBackend());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native);
  webkit_user_content_manager_remove_all_scripts(content);
  // The bridge goes only into the top frame of pages the policy trusts;
  // frames and other pages never see the secret.
  const std::vector<std::string> patterns = policy_.BridgePatterns();
  if (!patterns.empty()) {
    std::vector<const gchar*> allowList;
    for (const std::string& pattern : patterns) allowList.push_back(pattern.c_str());
    allowList.push_back(nullptr);
    WebKitUserScript* script =
        webkit_user_script_new(ExternalObjectScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList.data(), nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  ApplyStyleSheets();
  WebKitSettings* settings = webkit_web_view_get_settings(native);
  webkit_settings_set_auto_load_images(settings, keepDefaultDownload_);
  webkit_settings_set_enable_media(settings, keepDefaultDownload_);
  // Outside pages run none of their own script; the owner's scripts and
  // RunScript still work there.
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_javascript_markup(settings, policy_.PageScriptsRun());
  g_object_set_data(G_OBJECT(native), kRefusesProgramScheme,
                    policy_.ServesProgramScheme() ? nullptr : GINT_TO_POINTER(1));
}

void CDHTMLCtrl::SetUserStyle(const std::string& css) {
  userStyle_ = css;
  // Style sheets apply to the shown page at once, without a reload.
  if (view_) ApplyStyleSheets();
}

void CDHTMLCtrl::ApplyStyleSheets() {
  auto* native = static_cast<WebKitWebView*>(view_->GetNativeBackend());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native);
  webkit_user_content_manager_remove_all_style_sheets(content);
  for (const char* css : {showScrollBars_ ? "" : kHideScrollBars, userStyle_.c_str()}) {
    if (!*css) continue;
    WebKitUserStyleSheet* style = webkit_user_style_sheet_new(css, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, style);
    webkit_user_style_sheet_unref(style);
  }
}

void CDHTMLCtrl::OpenOutside(const std::string& url) {
  // Not inside the browser's own signal: a failure opens a modal box.
  CallAfter([this, url] { OpenWebPage(url, this); });
}

bool CDHTMLCtrl::UserClicked() const {
  return view_ && g_object_get_data(G_OBJECT(view_->GetNativeBackend()), kUserClick);
}

void CDHTMLCtrl::OnNavigating(wxWebViewEvent& event) {
  const std::string url = event.GetURL().utf8_string();
  const bool mainFrame = event.GetTarget().empty();
  const bool userClick = UserClicked();
  const bool followed = policy_.FollowsWebLinks() && CWebPagePolicy::OpensOutside(url) &&
                        (userClick || CWebPagePolicy::OpensOutside(CurrentUrl()));
  const auto asked = mainFrame ? std::find(ownerAddresses_.begin(), ownerAddresses_.end(), ComparableAddress(url))
                               : ownerAddresses_.end();
  if (asked != ownerAddresses_.end()) {
    // The owner's own address (Navigate, ShowPage, the browser's moves).
    ownerAddresses_.erase(ownerAddresses_.begin(), asked + 1);
  } else if (!policy_.MayNavigate(url) && !followed) {
    event.Veto();
    if (mainFrame && CWebPagePolicy::OpensOutside(url) && userClick) OpenOutside(url);
    else
      TRACE_LOG(TraceLevel::Warning, "refused navigation of %s to %s", UrlForLog(CurrentUrl()).c_str(),
                UrlForLog(url).c_str());
    return;
  }
  event.Skip();
}

void CDHTMLCtrl::OnNewWindow(wxWebViewEvent& event) {
  // A page never opens windows of the program; a web link the user clicked
  // goes to the owner when it follows web links, else to the desktop's
  // browser.
  const std::string url = event.GetURL().utf8_string();
  const bool userClick = UserClicked();
  if (CWebPagePolicy::OpensOutside(url) && policy_.FollowsWebLinks() &&
      (userClick || CWebPagePolicy::OpensOutside(CurrentUrl())))
    event.Skip();  // the owner opens it (a tab of its own)
  else if (CWebPagePolicy::OpensOutside(url) && userClick)
    OpenOutside(url);
  else
    TRACE_LOG(TraceLevel::Warning, "refused new window of %s for %s", UrlForLog(CurrentUrl()).c_str(),
              UrlForLog(url).c_str());
}

void CDHTMLCtrl::OnLoaded(wxWebViewEvent& event) {
  // The empty page of the view's making is nobody's page.
  if (creationLoad_) return;
  if (sink_) sink_->OnDocumentComplete(event.GetURL().utf8_string());
  event.Skip();
}

void CDHTMLCtrl::OnScriptMessage(const std::string& text) {
  const std::optional<BridgeMessage> message = ParseBridgeMessage(text);
  const std::string url = CurrentUrl();
  if (!message) {
    TRACE_LOG(TraceLevel::Warning, "dropped a script message that is no call from %s", UrlForLog(url).c_str());
    return;
  }
  // Served only for the top frame of a page the policy trusts, through the
  // functions this navigation's script made, for the owner's methods.
  if (message->secret.empty() || message->secret != secret_ || !policy_.BridgeAnswers(url)) {
    TRACE_LOG(TraceLevel::Warning, "dropped script message %s from %s", message->method.c_str(),
              UrlForLog(url).c_str());
    return;
  }
  auto it = methods_.find(message->method);
  if (it == methods_.end())
    it = std::find_if(methods_.begin(), methods_.end(),
                      [&](const auto& entry) { return EqualsIgnoringCase(entry.first, message->method); });
  if (it == methods_.end() || !it->second) {
    TRACE_LOG(TraceLevel::Warning, "dropped call of unknown method %s from %s", message->method.c_str(),
              UrlForLog(url).c_str());
    return;
  }
  it->second(message->args);
}

bool ViewRefusesProgramScheme(void* webKitWebView) {
  return webKitWebView && g_object_get_data(G_OBJECT(webKitWebView), kRefusesProgramScheme);
}
