#include "Folivex/onlinesearch/search/BrowserCookies.h"

#include <chrono>
#include <memory>

#include <wx/app.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include "Folivex/ui/EventPump.h"
#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"

namespace {

constexpr auto kStoreAnswer = std::chrono::seconds(5);

struct CookieRequest {
  bool done = false;
  std::string pairs;
};

void OnCookies(GObject* source, GAsyncResult* result, gpointer data) {
  // The request may have been given up: it is shared with this callback.
  auto* held = static_cast<std::shared_ptr<CookieRequest>*>(data);
  GList* cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
  std::string pairs;
  for (GList* at = cookies; at; at = at->next) {
    auto* cookie = static_cast<SoupCookie*>(at->data);
    const char* name = soup_cookie_get_name(cookie);
    const char* value = soup_cookie_get_value(cookie);
    std::string pair = std::string(name ? name : "") + "=" + (value ? value : "");
    // A header line ends at a line break: none may come from a store entry.
    if (pair.find_first_of("\r\n") != std::string::npos) continue;
    pairs += (pairs.empty() ? "" : "; ") + pair;
  }
  g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  (*held)->pairs = pairs;
  (*held)->done = true;
  delete held;
  wxWakeUpIdle();
}

}  // namespace

std::string CookieHeaderFor(wxWebView* view, const std::string& url) {
  auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
  if (!native || url.empty()) return {};
  WebKitCookieManager* manager = webkit_web_context_get_cookie_manager(webkit_web_view_get_context(native));
  if (!manager) return {};
  auto request = std::make_shared<CookieRequest>();
  webkit_cookie_manager_get_cookies(manager, url.c_str(), nullptr, OnCookies,
                                    new std::shared_ptr<CookieRequest>(request));
  DispatchEventsUntil([&] { return request->done; }, EventClock::now() + kStoreAnswer);
  // The store lives apart from the page (a busy page does not hold it up);
  // a store that did not answer sends the request without the session.
  if (!request->done) TRACE_LOG(TraceLevel::Warning, "the cookie store did not answer for %s in time",
                                 UrlForLog(url).c_str());
  return request->done && !request->pairs.empty() ? "Cookie: " + request->pairs + "\r\n" : std::string();
}
