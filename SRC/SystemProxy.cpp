#include "SRC/SystemProxy.h"

#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"

#include <gio/gio.h>

#include <memory>
#include <string_view>

namespace {

constexpr char kLookupFailed[] = "无法取得系统的代理设置（%s），本次直接连接：%s";

struct StrvFree {
  void operator()(gchar** list) const { g_strfreev(list); }
};

// The resolver's schemes that libcurl speaks; "direct" is no proxy.
bool IsCurlProxy(std::string_view uri) {
  for (std::string_view scheme : {"http://", "https://", "socks4://", "socks4a://", "socks5://"})
    if (uri.starts_with(scheme))
      return true;
  return false;
}

}  // namespace

std::string SystemProxyFor(const std::string& url) {
  GError* error = nullptr;
  const std::unique_ptr<gchar*, StrvFree> proxies(
      g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, &error));
  if (!proxies) {
    TRACE_LOG(TraceLevel::Error, kLookupFailed, error ? error->message : "", UrlForLog(url).c_str());
    g_clear_error(&error);
    return {};
  }
  // In the order the resolver prefers them.
  for (gchar** uri = proxies.get(); *uri; ++uri) {
    if (std::string_view(*uri) == "direct://")
      return {};
    if (IsCurlProxy(*uri))
      return *uri;
  }
  // The proxy's address is not logged: it may carry a password.
  TRACE_LOG(TraceLevel::Error, kLookupFailed, "不支持的代理类型", UrlForLog(url).c_str());
  return {};
}
