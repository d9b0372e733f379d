#include "SRC/RedirectGuard.h"

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex& KindMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<AddressKind(const std::string&, int)>& KindForTests() {
  static std::function<AddressKind(const std::string&, int)> kind;
  return kind;
}

// What a range of the special-purpose registries is to a redirect: an
// address the public internet does not route to an outside host's own
// choosing. Three ranges carry an IPv4 address and are judged by it (a
// translator, a 6to4 relay or this machine's stack turns them into that
// address).
enum class RangeUse { kOwnMachine, kLocalNetwork, kIpv4Inside };

struct SpecialRange {
  const char* prefix;  // written as inet_pton reads it
  int length;          // bits
  RangeUse use;
  // kIpv4Inside: the byte where the IPv4 address begins.
  int ipv4At = 0;
};

// The IANA IPv4 and IPv6 special-purpose address registries, with multicast
// and the IPv6 site-local range, which they do not list but which no outside
// host may name either. Every address outside these is global. A range
// inside a larger one comes first: the first that holds an address decides.
// Blocks the registries mark globally reachable (AS112, AMT) are left out;
// 192.0.0.0/24 is taken whole, its two global anycast addresses included,
// since no download is ever sent there.
constexpr SpecialRange kIpv4Ranges[] = {
    {"0.0.0.0", 8, RangeUse::kLocalNetwork},         // "this network"
    {"10.0.0.0", 8, RangeUse::kLocalNetwork},        // private
    {"100.64.0.0", 10, RangeUse::kLocalNetwork},     // shared (carrier-grade NAT)
    {"127.0.0.0", 8, RangeUse::kOwnMachine},         // loopback
    {"169.254.0.0", 16, RangeUse::kLocalNetwork},    // link-local
    {"172.16.0.0", 12, RangeUse::kLocalNetwork},     // private
    {"192.0.0.0", 24, RangeUse::kLocalNetwork},      // IETF protocol assignments
    {"192.0.2.0", 24, RangeUse::kLocalNetwork},      // documentation (TEST-NET-1)
    {"192.88.99.0", 24, RangeUse::kLocalNetwork},    // 6to4 relay anycast, withdrawn
    {"192.168.0.0", 16, RangeUse::kLocalNetwork},    // private
    {"198.18.0.0", 15, RangeUse::kLocalNetwork},     // benchmarking
    {"198.51.100.0", 24, RangeUse::kLocalNetwork},   // documentation (TEST-NET-2)
    {"203.0.113.0", 24, RangeUse::kLocalNetwork},    // documentation (TEST-NET-3)
    {"224.0.0.0", 4, RangeUse::kLocalNetwork},       // multicast
    {"240.0.0.0", 4, RangeUse::kLocalNetwork},       // reserved, the broadcast address included
};

constexpr SpecialRange kIpv6Ranges[] = {
    {"::1", 128, RangeUse::kOwnMachine},             // loopback
    {"::", 128, RangeUse::kLocalNetwork},            // unspecified
    {"::ffff:0:0", 96, RangeUse::kIpv4Inside, 12},   // IPv4-mapped
    {"::", 96, RangeUse::kLocalNetwork},             // IPv4-compatible, withdrawn
    {"64:ff9b::", 96, RangeUse::kIpv4Inside, 12},    // NAT64 well-known prefix
    {"64:ff9b:1::", 48, RangeUse::kLocalNetwork},    // NAT64 for local use
    {"100::", 64, RangeUse::kLocalNetwork},          // discard-only
    {"2001::", 23, RangeUse::kLocalNetwork},         // IETF protocol assignments (Teredo, ORCHID, ...)
    {"2001:db8::", 32, RangeUse::kLocalNetwork},     // documentation
    {"2002::", 16, RangeUse::kIpv4Inside, 2},        // 6to4: the IPv4 address follows the prefix
    {"3fff::", 20, RangeUse::kLocalNetwork},         // documentation
    {"5f00::", 16, RangeUse::kLocalNetwork},         // segment routing identifiers
    {"fc00::", 7, RangeUse::kLocalNetwork},          // unique local
    {"fe80::", 10, RangeUse::kLocalNetwork},         // link-local
    {"fec0::", 10, RangeUse::kLocalNetwork},         // site-local, withdrawn
    {"ff00::", 8, RangeUse::kLocalNetwork},          // multicast
};

struct ParsedRange {
  std::array<std::uint8_t, 16> prefix{};
  int length = 0;
  RangeUse use = RangeUse::kLocalNetwork;
  int ipv4At = 0;
};

std::vector<ParsedRange> Parse(int family, const SpecialRange* begin, const SpecialRange* end) {
  std::vector<ParsedRange> parsed;
  for (const SpecialRange* range = begin; range != end; ++range) {
    ParsedRange row;
    inet_pton(family, range->prefix, row.prefix.data());
    row.length = range->length;
    row.use = range->use;
    row.ipv4At = range->ipv4At;
    parsed.push_back(row);
  }
  return parsed;
}

bool HasPrefix(const std::uint8_t* address, const ParsedRange& range) {
  const int whole = range.length / 8;
  if (std::memcmp(address, range.prefix.data(), static_cast<std::size_t>(whole)) != 0) return false;
  const int rest = range.length % 8;
  if (rest == 0) return true;
  const auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
  return (address[whole] & mask) == (range.prefix[static_cast<std::size_t>(whole)] & mask);
}

AddressKind KindIn(const std::vector<ParsedRange>& table, const std::uint8_t* address);

AddressKind KindOfIpv4(const std::uint8_t* a) {
  static const std::vector<ParsedRange> table = Parse(AF_INET, std::begin(kIpv4Ranges), std::end(kIpv4Ranges));
  return KindIn(table, a);
}

AddressKind KindIn(const std::vector<ParsedRange>& table, const std::uint8_t* address) {
  for (const ParsedRange& range : table) {
    if (!HasPrefix(address, range)) continue;
    switch (range.use) {
      case RangeUse::kOwnMachine:
        return AddressKind::kOwnMachine;
      case RangeUse::kLocalNetwork:
        return AddressKind::kLocalNetwork;
      case RangeUse::kIpv4Inside:
        return KindOfIpv4(address + range.ipv4At);
    }
  }
  return AddressKind::kOutside;
}

AddressKind KindOf(const std::string& ip, int port) {
  {
    std::lock_guard lock(KindMutex());
    if (KindForTests()) return KindForTests()(ip, port);
  }
  return KindOfAddress(ip);
}

}  // namespace

AddressKind KindOfAddress(const std::string& ip) {
  static const std::vector<ParsedRange> ipv6 = Parse(AF_INET6, std::begin(kIpv6Ranges), std::end(kIpv6Ranges));
  std::uint8_t a[16];
  if (inet_pton(AF_INET, ip.c_str(), a) == 1) return KindOfIpv4(a);
  if (inet_pton(AF_INET6, ip.c_str(), a) != 1) return AddressKind::kLocalNetwork;
  return KindIn(ipv6, a);
}

void SetAddressKindForTests(std::function<AddressKind(const std::string& ip, int port)> kind) {
  std::lock_guard lock(KindMutex());
  KindForTests() = std::move(kind);
}

bool RedirectGuard::Allows(const std::string& ip, int port) {
  if (!started_) {
    started_ = true;
    fromOutside_ = KindOf(ip, port) != AddressKind::kOwnMachine;
    firstIp_ = ip;
    firstPort_ = port;
    return true;
  }
  // The first server itself is no new place.
  if (!fromOutside_ || (ip == firstIp_ && port == firstPort_)) return true;
  return KindOf(ip, port) == AddressKind::kOutside;
}

void RedirectGuard::ThroughProxy() {
  if (started_) return;
  started_ = true;
  fromOutside_ = true;
}
