#pragma once
// The system's proxy for one address: what GIO's default proxy resolver
// answers, which follows the desktop's proxy settings (its manual proxies,
// its automatic configuration, its hosts to reach directly) and, where the
// desktop names none, the environment's proxy variables.

#include <string>

// "" for a direct connection; otherwise the proxy's URL as libcurl takes it
// ("http://host:port", "socks5://host:port" ...). A lookup that fails, or
// names only proxies libcurl cannot speak, gives a trace record and "".
std::string SystemProxyFor(const std::string& url);
