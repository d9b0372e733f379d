#pragma once
// Where a request may be sent on by its redirects: one that began on a host
// outside the user's machine never reaches the user's own machine or local
// network (loopback, link-local and private addresses), where services
// trust their callers. Judged by the address each connection goes to, the
// resolver's answer, never by the name.

#include <functional>
#include <string>

inline constexpr char kDownloadRedirectRefusedText[] = "服务器把下载转向本机或局域网内的地址，已拒绝";

enum class AddressKind { kOwnMachine, kLocalNetwork, kOutside };

// Loopback is the user's own machine; link-local, private, shared and
// unspecified addresses (IPv4 and IPv6, IPv4 inside IPv6 too) the local
// network; the rest outside. An address that is no IP address counts as
// the local network.
AddressKind KindOfAddress(const std::string& ip);

// Tests: the kind of each address and port (the tests' fakes all listen on
// loopback; one taken as an outside host). Empty: KindOfAddress.
void SetAddressKindForTests(std::function<AddressKind(const std::string& ip, int port)> kind);

// The addresses one request's connections go to, in order.
class RedirectGuard {
 public:
  // The next request goes to ip:port; false refuses it.
  bool Allows(const std::string& ip, int port);
  // The next request goes through a proxy, which resolves the name itself:
  // a request that began so began outside.
  void ThroughProxy();

 private:
  bool started_ = false;
  bool fromOutside_ = false;
  std::string firstIp_;
  int firstPort_ = 0;
};
