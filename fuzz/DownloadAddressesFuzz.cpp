// The HTTP client's readers of addresses from outside: the proxy address
// check over the shared settings file's text, the URL the trace log keeps
// of a feed's or a service's address, and the kind of the address a
// redirect leads to.
#include "SRC/ProxySettings.h"
#include "SRC/RedirectGuard.h"
#include "SRC/UrlForLog.h"

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (IsProxyHost(text)) {
    // An accepted address makes a proxy URL of its host and nothing else.
    const std::string url = ProxyUrl(text, 8080);
    if (url.find('@') != std::string::npos || url.find('/', 7) != std::string::npos)
      std::abort();
  }
  // An IPv4 address is the same place written inside IPv6, mapped, behind
  // the NAT64 well-known prefix or after the 6to4 prefix.
  const AddressKind kind = KindOfAddress(text);
  in_addr ipv4{};
  if (inet_pton(AF_INET, text.c_str(), &ipv4) == 1) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&ipv4);
    char sixToFour[40];
    std::snprintf(sixToFour, sizeof sixToFour, "2002:%x:%x::1", b[0] << 8 | b[1], b[2] << 8 | b[3]);
    if (KindOfAddress("::ffff:" + text) != kind || KindOfAddress("64:ff9b::" + text) != kind ||
        KindOfAddress(sixToFour) != kind)
      std::abort();
  }
  const std::string logged = UrlForLog(text);
  if (logged.find('?') != std::string::npos && text.find('?') == std::string::npos)
    std::abort();
  return 0;
}
