#include "SRC/ProxySettings.h"

#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/ComPtr.h"
#include "SRC/TraceLog.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <exception>

namespace {

constexpr char kUnreadable[] = "代理设置无法读取，本次使用系统的代理设置：%s";

bool IsIpv4(const std::string& text) {
  in_addr address{};
  return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool IsIpv6(const std::string& text) {
  // inet_pton reads up to the first NUL: "::1\0]/a/b" would pass as "::1".
  in6_addr address{};
  return text.find('\0') == std::string::npos && inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

std::string_view Unbracketed(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    return host.substr(1, host.size() - 2);
  return {};
}

// Labels of letters, digits, '-' and '_' (used by some company networks),
// 1 to 63 characters, not starting or ending with '-'. A name of digits and
// dots alone would be read as an IPv4 address, so it must be one.
bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > 253)
    return false;
  bool onlyDigits = true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (const char c : label) {
      const auto b = static_cast<unsigned char>(c);
      if (!(std::isalnum(b) && b < 0x80) && c != '-' && c != '_')
        return false;
      onlyDigits = onlyDigits && std::isdigit(b);
    }
    if (end == host.size())
      break;
    start = end + 1;
  }
  return !onlyDigits || IsIpv4(std::string(host));
}

}  // namespace

bool IsProxyHost(std::string_view host) {
  if (const std::string_view inner = Unbracketed(host); !inner.empty())
    return IsIpv6(std::string(inner));
  return IsIpv6(std::string(host)) || IsHostName(host);
}

bool IsProxyPort(int port) {
  return port >= 1 && port <= 65535;
}

std::string ProxyUrl(const std::string& host, int port) {
  const bool bare6 = host.find(':') != std::string::npos && Unbracketed(host).empty();
  return "http://" + (bare6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

ProxySettings ReadProxySettings() {
  try {
    CComPtr<IProxySettingsSource> source;
    if (FAILED(CreateInstance(CLSID_ProxySettingsSource, &source)) || !source)
      return {};
    ProxySettings settings;
    if (const HRESULT hr = source->ReadProxySettings(&settings); FAILED(hr)) {
      const auto info = TakeErrorInfo();
      TRACE_LOG(TraceLevel::Error, kUnreadable, info ? info->description.c_str() : SystemMessageText(hr).c_str());
      return {};
    }
    // The file may have been written by hand or by an older build.
    if (settings.type == 2 && (!IsProxyHost(settings.server) || !IsProxyPort(settings.port))) {
      TRACE_LOG(TraceLevel::Error, kUnreadable, "代理服务器的地址或端口无效");
      return {};
    }
    return settings;
  } catch (const std::exception& e) {
    TRACE_LOG(TraceLevel::Error, kUnreadable, e.what());
    return {};
  }
}
