#pragma once
// Where a request may be sent on by its redirects: one that began on a host
// outside the user's machine never reaches the user's own machine or local
// network (loopback, link-local and private addresses), where services
// trust their callers, nor any other address the public internet does not
// route (documentation, benchmarking, reserved, multicast). Judged by the address each connection goes to, the
// resolver's answer, never by the name.

#include <functional>
#include <string>

inline constexpr char kDownloadRedirectRefusedText[] = "服务器把下载转向本机或局域网内的地址，已拒绝";

enum class AddressKind { kOwnMachine, kLocalNetwork, kOutside };

// Loopback is the user's own machine; every other address of the IPv4 and
// IPv6 special-purpose registries (private, shared, link-local, unique and
// site-local, documentation, benchmarking, reserved, multicast, broadcast)
// counts as the local network; only a global address is outside. An IPv4
// address inside IPv6 (mapped, behind the NAT64 well-known prefix, or after
// the 6to4 prefix) is judged as that IPv4 address. An address that is no IP address counts as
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
