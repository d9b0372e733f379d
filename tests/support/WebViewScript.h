#pragma once
// Runs a script in a web view as the program would (not as the page) and
// answers its result as text, or "" when it could not run; events are
// dispatched meanwhile.

#include "tests/support/EventWait.h"

#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <chrono>
#include <string>

namespace Folivex::Test {

inline std::string EvaluateInView(wxWebView* view, const std::string& script) {
  struct Result {
    bool done = false;
    std::string text;
  } result;
  webkit_web_view_evaluate_javascript(
      static_cast<WebKitWebView*>(view->GetNativeBackend()), script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        auto* r = static_cast<Result*>(data);
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, nullptr)) {
          char* text = jsc_value_to_string(value);
          r->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        }
        r->done = true;
      },
      &result);
  DispatchUntil([&] { return result.done; });
  return result.text;
}

}  // namespace Folivex::Test
