#include "Folivex/onlinesearch/search/BrowserRequestRules.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

#include <json/json.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include "Folivex/onlinesearch/search/ExportAddresses.h"
#include "Platform/PrivateTempFolder.h"
#include "SRC/CompactJson.h"
#include "SRC/PageScript.h"
#include "SRC/TraceLog.h"

namespace {

// The export start's path on the application host (its query is the
// site's to vary).
constexpr std::string_view kStartPathAsSpelt = "OutboundService.do";
// The browser compiles the rules in a moment; a browser that does not
// answer at all leaves the view without them rather than hanging.
constexpr guint kCompileWaitMilliseconds = 10000;

// The text as a literal of the rules' address patterns.
std::string Literal(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (std::string_view(".*+?()[]{}^$|\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The start of every address on the origin as the browser writes it
// before matching: a user name may stand before the host. The browser
// gives scheme and host in lower case, as OriginOf does.
std::string OnOrigin(const std::string& origin) {
  const std::size_t hostStart = origin.find("://") + 3;
  return "^" + Literal(origin.substr(0, hostStart)) + "([^/?#@]*@)?" + Literal(origin.substr(hostStart)) + "/";
}

// The rules' patterns know no "or": each character of the path may come
// as itself or as its escape ("S" or "%53"; letters in either case, as the
// patterns ignore case). A little more matches (a lone "%"), never less.
std::string AnySpelling(std::string_view path) {
  std::string out;
  for (const char c : path) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    std::string first(1, hex[0]);
    if (std::isalpha(static_cast<unsigned char>(c))) first = std::string("[") + hex[0] + char(hex[0] ^ 2) + "]";
    out += std::string("[") + (c == '.' ? "." : std::string(1, c)) + "%](" + first + hex[1] + ")?";
  }
  return out;
}

Json::Value Rule(const std::string& urlFilter, const char* action) {
  Json::Value rule(Json::objectValue);
  rule["trigger"]["url-filter"] = urlFilter;
  rule["action"]["type"] = action;
  return rule;
}

// Blocks every load of the addresses the pattern matches, then lets the
// top page's own navigation there through again.
void TopPageOnly(Json::Value& rules, const std::string& urlFilter) {
  rules.append(Rule(urlFilter, "block"));
  Json::Value top = Rule(urlFilter, "ignore-previous-rules");
  top["trigger"]["resource-type"].append("document");
  top["trigger"]["load-context"].append("top-frame");
  rules.append(top);
}

struct Compilation {
  bool done = false;
  WebKitUserContentFilter* filter = nullptr;
  std::string error;
};

void OnCompiled(GObject* source, GAsyncResult* result, gpointer data) {
  auto* held = static_cast<std::shared_ptr<Compilation>*>(data);
  GError* error = nullptr;
  (*held)->filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error);
  if (error) {
    (*held)->error = error->message ? error->message : "";
    g_error_free(error);
  }
  (*held)->done = true;
  delete held;
}

// The rules compiled once per text for the program's life: each view of
// the same installation shares them.
WebKitUserContentFilter* Compiled(const std::string& rules) {
  static std::map<std::string, WebKitUserContentFilter*> compiled;
  if (const auto found = compiled.find(rules); found != compiled.end()) return found->second;
  // The browser writes the compiled rules to a folder and maps them from
  // there; the mapping outlives the folder.
  CPrivateTempFolder folder("rules");
  if (folder.Path().empty()) {
    TRACE_LOG(TraceLevel::Warning, "no private folder for the browser's request rules");
    return nullptr;
  }
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.Path().c_str());
  GBytes* source = g_bytes_new(rules.data(), rules.size());
  auto compilation = std::make_shared<Compilation>();
  webkit_user_content_filter_store_save(store, "folivex-browser-search", source, nullptr, OnCompiled,
                                        new std::shared_ptr<Compilation>(compilation));
  g_bytes_unref(source);
  bool late = false;
  const guint timer = g_timeout_add(
      kCompileWaitMilliseconds, +[](gpointer flag) { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; },
      &late);
  {
    const PageScriptWait held;
    while (!compilation->done && !late) g_main_context_iteration(nullptr, TRUE);
  }
  if (!late) g_source_remove(timer);
  g_object_unref(store);
  if (!compilation->filter) {
    TRACE_LOG(TraceLevel::Warning, "the browser did not take the request rules: %s",
              compilation->done ? compilation->error.c_str() : "no answer");
    return nullptr;
  }
  compiled[rules] = compilation->filter;
  return compilation->filter;
}

}  // namespace

std::string BrowserRequestRules(const BrowserSites::Addresses& addresses) {
  Json::Value rules(Json::arrayValue);
  Json::Value thirdParty = Rule(".*", "block-cookies");
  thirdParty["trigger"]["load-type"].append("third-party");
  rules.append(thirdParty);
  // A site's session goes with nothing a frame of another origin loads,
  // though the browser counts such a frame in the site's page as the site's
  // own (the rule above judges by the top page alone).
  for (const std::string& place : BrowserSites::BridgePlaces(addresses)) {
    const std::string origin = OnOrigin(ExportAddresses::OriginOf(place));
    Json::Value own = Rule(origin, "block-cookies");
    own["trigger"]["load-context"].append("child-frame");
    own["trigger"]["unless-frame-url"].append(origin);
    rules.append(own);
  }
  // The top page's own moves carry the session as in any browser; where
  // they may go is the view's to decide (ExportAddresses).
  Json::Value topPages = Rule(".*", "ignore-previous-rules");
  topPages["trigger"]["resource-type"].append("document");
  topPages["trigger"]["load-context"].append("top-frame");
  rules.append(topPages);
  if (const std::string app = ExportAddresses::OriginOf(addresses.webOfScienceApp); !app.empty())
    TopPageOnly(rules, OnOrigin(app) + "/*" + AnySpelling(kStartPathAsSpelt));
  if (const std::string host = ExportAddresses::OriginOf(addresses.webOfScienceExport); !host.empty())
    TopPageOnly(rules, OnOrigin(host));
  return WriteJson(rules);
}

void ApplyBrowserRequestRules(wxWebView* view, const std::string& rules) {
  if (!view) return;
  WebKitUserContentFilter* filter = Compiled(rules);
  if (!filter) return;
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(native), filter);
}
