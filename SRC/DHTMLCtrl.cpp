#include "SRC/DHTMLCtrl.h"

#include <memory>

#include <json/json.h>
#include <webkit2/webkit2.h>
#include <wx/sizer.h>
#include <wx/webview.h>

namespace {

// The name under which the external object's calls arrive; pages never use
// it themselves.
constexpr const char* kMessageHandler = "folivexExternal";

constexpr const char* kHideScrollBars = "html, body { overflow: hidden !important; }";

// Before any script of the page runs: window.external with the owner's
// methods. METHODS and LOOKUPS are replaced by JSON.
constexpr const char* kExternalObject = R"js(
(function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.folivexExternal;
  var external = {};
  METHODS.forEach(function (name) {
    external[name] = function () {
      var args = Array.prototype.map.call(arguments, function (a) { return String(a); });
      if (handler) handler.postMessage(JSON.stringify({ method: name, args: args }));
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
  try {
    Object.defineProperty(window, 'external', { value: external, configurable: true, writable: true });
  } catch (e) {
    window.external = external;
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

std::string WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

}  // namespace

CDHTMLCtrl::CDHTMLCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  Create(parent, id, pos, size);
}

CDHTMLCtrl::~CDHTMLCtrl() {
  if (view_) view_->RemoveScriptMessageHandler(kMessageHandler);
}

bool CDHTMLCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  if (!wxPanel::Create(parent, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE)) return false;
  view_ = wxWebView::New(this, wxID_ANY);
  if (!view_) return false;
  g_signal_connect(view_->GetNativeBackend(), "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
  view_->AddScriptMessageHandler(kMessageHandler);
  view_->Bind(wxEVT_WEBVIEW_NAVIGATING, &CDHTMLCtrl::OnNavigating, this);
  view_->Bind(wxEVT_WEBVIEW_LOADED, &CDHTMLCtrl::OnLoaded, this);
  view_->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CDHTMLCtrl::OnScriptMessage, this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(view_, 1, wxEXPAND);
  SetSizer(sizer);
  ApplyOptions();
  return true;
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

void CDHTMLCtrl::AddExternalMethod(const std::string& name, ExternalMethod method) {
  methods_[name] = std::move(method);
}

void CDHTMLCtrl::SetExternalLookup(const std::string& name, const std::map<std::string, ExternalValue>& values) {
  lookups_[name] = values;
}

void CDHTMLCtrl::Navigate(const wxString& url) {
  if (!view_) return;
  ApplyOptions();
  view_->LoadURL(url);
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
  return script;
}

void CDHTMLCtrl::ApplyOptions() {
  view_->EnableContextMenu(allowContextMenu_);
  view_->RemoveAllUserScripts();
  view_->AddUserScript(wxString::FromUTF8(ExternalObjectScript()));
  for (const std::string& script : pageScripts_) view_->AddUserScript(wxString::FromUTF8(script));

  auto* native = static_cast<WebKitWebView*>(view_->GetNativeBackend());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native);
  webkit_user_content_manager_remove_all_style_sheets(content);
  if (!showScrollBars_) {
    WebKitUserStyleSheet* style =
        webkit_user_style_sheet_new(kHideScrollBars, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, style);
    webkit_user_style_sheet_unref(style);
  }
  WebKitSettings* settings = webkit_web_view_get_settings(native);
  webkit_settings_set_auto_load_images(settings, keepDefaultDownload_);
  webkit_settings_set_enable_media(settings, keepDefaultDownload_);
  webkit_settings_set_enable_javascript(settings, !scriptsDisabled_);
}

void CDHTMLCtrl::OnNavigating(wxWebViewEvent& event) {
  // Links the page follows load under the options of their time too.
  ApplyOptions();
  event.Skip();
}

void CDHTMLCtrl::OnLoaded(wxWebViewEvent& event) {
  if (sink_) sink_->OnDocumentComplete(event.GetURL().utf8_string());
  event.Skip();
}

void CDHTMLCtrl::OnScriptMessage(wxWebViewEvent& event) {
  // The view has no other message handler, and the toolkit does not say
  // which one a message came through.
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  auto parse = [&](const std::string& text, Json::Value& value) {
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  };
  Json::Value message;
  if (!parse(event.GetString().utf8_string(), message)) return;
  // Some toolkit versions hand the posted text over as JSON once more.
  if (message.isString() && !parse(message.asString(), message)) return;
  if (!message.isObject() || !message["method"].isString()) return;
  const auto it = methods_.find(message["method"].asString());
  if (it == methods_.end() || !it->second) return;
  std::vector<std::string> arguments;
  for (const Json::Value& argument : message["args"])
    if (argument.isString()) arguments.push_back(argument.asString());
  it->second(arguments);
}
