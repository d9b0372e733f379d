#pragma once
// The proxy the HTTP client goes through, as the user chose it on the proxy
// page. The values live in the settings layer above this library, which
// registers a source (CLSID_ProxySettingsSource) in the process's class
// registry when it is loaded; the client asks that source once per session
// or upload. A process without the settings layer uses the system's setting.

#include "Platform/ComBase.h"

#include <string>
#include <string_view>

struct ProxySettings {
  int type = 1;  // 0 direct connection, 1 the system's setting, 2 the server below
  std::string server;
  int port = 0;
  std::string userName;
  std::string password;
};

struct IProxySettingsSource : IUnknown {
  static constexpr IID kIID = GuidLiteral("{4C0E2DEB-55A6-4189-B7A1-7A1799A581AB}");

  // The stored settings; a failure (with the thread's error info) when they
  // cannot be read.
  virtual HRESULT ReadProxySettings(ProxySettings* settings) = 0;
};

constexpr CLSID CLSID_ProxySettingsSource = GuidLiteral("{2AFDEB5B-DF36-4400-9711-FBDF0B6D5E7C}");

// The settings for one request, never an exception: without a registered
// source the defaults (the system's setting); settings that cannot be read,
// or an own server (type 2) whose address or port no proxy can have, give a
// trace record and the system's setting for this request.
ProxySettings ReadProxySettings();

// A proxy address is a host name or an IPv4 or IPv6 literal (an IPv6 one
// may stand in brackets): no scheme, user part, path or blanks.
bool IsProxyHost(std::string_view host);
bool IsProxyPort(int port);
// "http://host:port", an IPv6 literal in brackets.
std::string ProxyUrl(const std::string& host, int port);
