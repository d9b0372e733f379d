#include "SRC/PageElements.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <json/json.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include "Platform/FileBytes.h"
#include "Platform/ProgramFolder.h"
#include "SRC/CompactJson.h"
#include "SRC/PageScript.h"
#include "SRC/TraceLog.h"

namespace {

constexpr const char* kWorld = "folivex";
constexpr const char* kChannel = "folivexPage";
constexpr const char* kClickChannel = "folivexGesture";
constexpr const char* kClickKey = "folivex-control-clicks";
constexpr const char* kHelperFile = "Xslt/FolivexPage.js";
constexpr const char* kWatcherKey = "folivex-page-watcher";
constexpr const char* kUnansweredKey = "folivex-page-unanswered";
// How long a helper call waits for a page that keeps its script busy.
constexpr std::chrono::seconds kLongestWait{5};
constexpr int kQuietMilliseconds = 400;

struct Evaluation {
  bool done = false;
  std::optional<std::string> result;
};

void OnEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
  auto* held = static_cast<std::shared_ptr<Evaluation>*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) {
    if (jsc_value_is_string(value)) {
      gchar* text = jsc_value_to_string(value);
      (*held)->result = text;
      g_free(text);
    }
    g_object_unref(value);
  }
  if (error) g_error_free(error);
  (*held)->done = true;
  delete held;
}

std::optional<std::string> Evaluate(wxWebView* view, const std::string& script, std::chrono::milliseconds wait) {
  auto evaluation = std::make_shared<Evaluation>();
  GCancellable* cancel = g_cancellable_new();
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  webkit_web_view_evaluate_javascript(native, script.c_str(), static_cast<gssize>(script.size()), kWorld, nullptr,
                                      cancel, OnEvaluated, new std::shared_ptr<Evaluation>(evaluation));
  bool late = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)),
      +[](gpointer flag) { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; }, &late);
  {
    const PageScriptWait held;
    while (!evaluation->done && !late) g_main_context_iteration(nullptr, TRUE);
  }
  if (!late) g_source_remove(timer);
  if (!evaluation->done) {
    g_cancellable_cancel(cancel);
    const guint unanswered = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(native), kUnansweredKey)) + 1;
    g_object_set_data(G_OBJECT(native), kUnansweredKey, GUINT_TO_POINTER(unanswered));
    TRACE_LOG(TraceLevel::Warning, "the page did not answer the page helper in time");
  }
  g_object_unref(cancel);
  return evaluation->done ? evaluation->result : std::nullopt;
}

PageNode NodeOf(const std::optional<Json::Value>& value) {
  return value && value->isInt() && value->asInt() >= 0 ? PageNode{value->asInt()} : PageNode{};
}

Json::Value Arguments(std::initializer_list<Json::Value> values) {
  Json::Value array(Json::arrayValue);
  for (const Json::Value& value : values) array.append(value);
  return array;
}

struct Watcher {
  std::function<void()> changed;
};

struct ClickWatcher {
  std::function<void(const std::string&)> clicked;
};

}  // namespace

std::optional<Json::Value> CallPageHelper(wxWebView* view, const std::string& function, const Json::Value& arguments) {
  if (!view) return std::nullopt;
  const std::optional<std::string> helper = Platform::ReadFileBytes(Platform::ProgramPath(kHelperFile));
  if (!helper) {
    TRACE_LOG(TraceLevel::Warning, "the page helper %s is missing", kHelperFile);
    return std::nullopt;
  }
  // The helper's "var" lands in its world's global object once per page.
  const std::string script = "if (typeof folivexPage === 'undefined') {\n" + *helper +
                             "\n}\nJSON.stringify(folivexPage.call(" + WriteJson(Json::Value(function)) + ", " +
                             WriteJson(arguments) + "));";
  const std::optional<std::string> text = Evaluate(view, script, kLongestWait);
  if (!text) return std::nullopt;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text->data(), text->data() + text->size(), &value, &errors)) return std::nullopt;
  return value;
}

std::optional<std::string> EvaluateInHelperWorld(wxWebView* view, const std::string& script,
                                                 std::chrono::milliseconds wait) {
  if (!view) return std::nullopt;
  return Evaluate(view, script, wait);
}

unsigned PageHelperUnanswered(wxWebView* view) {
  if (!view) return 0;
  return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view->GetNativeBackend()), kUnansweredKey));
}

PageNode QueryHtmlElementPath(wxWebView* view, PageNode document, const std::string& path) {
  return NodeOf(CallPageHelper(view, "QueryHtmlElementPath", Arguments({document.handle, path})));
}

PageNode QueryHtmlElementPathFrom(wxWebView* view, PageNode element, const std::string& path) {
  return NodeOf(CallPageHelper(view, "QueryHtmlElementPathFrom", Arguments({element.handle, path})));
}

PageNode GetFrameDocumentAtPath(wxWebView* view, PageNode document, const std::string& path) {
  return NodeOf(CallPageHelper(view, "GetFrameDocumentAtPath", Arguments({document.handle, path})));
}

PageNode FindElementByClass(wxWebView* view, PageNode start, const std::string& className) {
  return NodeOf(CallPageHelper(view, "FindElementByClass", Arguments({start.handle, className})));
}

PageNode GetChildElement(wxWebView* view, PageNode element, int n) {
  return NodeOf(CallPageHelper(view, "GetChildElement", Arguments({element.handle, n})));
}

HRESULT InjectPageScript(wxWebView* view, PageNode document, const std::string& text, bool inlineText) {
  if (!document || text.empty()) return E_FAIL;
  const std::optional<Json::Value> done =
      CallPageHelper(view, "InjectPageScript", Arguments({document.handle, text, inlineText}));
  return done && done->isBool() && done->asBool() ? S_OK : E_FAIL;
}

std::string GetOuterHtml(wxWebView* view, PageNode element) {
  const std::optional<Json::Value> html = CallPageHelper(view, "OuterHtml", Arguments({element.handle}));
  return html && html->isString() ? html->asString() : std::string();
}

void WatchPageChanges(wxWebView* view, std::function<void()> changed) {
  if (!view) return;
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native);
  auto* watcher = new Watcher{std::move(changed)};
  g_object_set_data_full(G_OBJECT(native), kWatcherKey, watcher, [](gpointer data) { delete static_cast<Watcher*>(data); });
  webkit_user_content_manager_register_script_message_handler_in_world(content, kChannel, kWorld);
  g_signal_connect(content, (std::string("script-message-received::") + kChannel).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
                     auto* self = static_cast<WebKitWebView*>(data);
                     auto* watcher = static_cast<Watcher*>(g_object_get_data(G_OBJECT(self), kWatcherKey));
                     if (watcher && watcher->changed) watcher->changed();
                   }),
                   native);
}

bool StartPageWatch(wxWebView* view) {
  const std::optional<Json::Value> started = CallPageHelper(view, "Watch", Arguments({kQuietMilliseconds}));
  return started && started->isBool() && started->asBool();
}

void StopPageWatching(wxWebView* view) {
  if (!view) return;
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native);
  g_signal_handlers_disconnect_by_data(content, native);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content, kChannel, kWorld);
  g_object_set_data(G_OBJECT(native), kWatcherKey, nullptr);
}

void WatchControlClicks(wxWebView* view, std::function<void(const std::string& note)> clicked) {
  if (!view) return;
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native);
  g_object_set_data_full(G_OBJECT(native), kClickKey, new ClickWatcher{std::move(clicked)},
                         [](gpointer data) { delete static_cast<ClickWatcher*>(data); });
  webkit_user_content_manager_register_script_message_handler_in_world(content, kClickChannel, kWorld);
  g_signal_connect(content, (std::string("script-message-received::") + kClickChannel).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                     auto* watcher = static_cast<ClickWatcher*>(g_object_get_data(G_OBJECT(data), kClickKey));
                     if (!watcher || !watcher->clicked) return;
                     char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
                     const std::string note = text ? text : "";
                     g_free(text);
                     watcher->clicked(note);
                   }),
                   native);
}

void StopControlClicks(wxWebView* view) {
  if (!view) return;
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native);
  g_object_set_data(G_OBJECT(native), kClickKey, nullptr);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content, kClickChannel, kWorld);
}
