#include "SRC/RedirectGuard.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

std::mutex& KindMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<AddressKind(const std::string&, int)>& KindForTests() {
  static std::function<AddressKind(const std::string&, int)> kind;
  return kind;
}

AddressKind KindOfIpv4(const std::uint8_t* a) {
  if (a[0] == 127) return AddressKind::kOwnMachine;
  if (a[0] == 0 || a[0] == 10 || (a[0] == 169 && a[1] == 254) || (a[0] == 172 && (a[1] & 0xF0) == 16) ||
      (a[0] == 192 && a[1] == 168) || (a[0] == 100 && (a[1] & 0xC0) == 64))
    return AddressKind::kLocalNetwork;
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
  std::uint8_t a[16];
  if (inet_pton(AF_INET, ip.c_str(), a) == 1) return KindOfIpv4(a);
  if (inet_pton(AF_INET6, ip.c_str(), a) != 1) return AddressKind::kLocalNetwork;
  static constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(a, kMapped, sizeof kMapped) == 0) return KindOfIpv4(a + 12);
  static constexpr std::uint8_t kZero[15] = {};
  if (std::memcmp(a, kZero, sizeof kZero) == 0) return a[15] == 1 ? AddressKind::kOwnMachine : AddressKind::kLocalNetwork;
  if ((a[0] & 0xFE) == 0xFC || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80)) return AddressKind::kLocalNetwork;
  return AddressKind::kOutside;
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
