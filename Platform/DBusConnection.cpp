#include "Platform/DBusConnection.h"

#include <algorithm>
#include <cstdint>
#include <thread>

namespace Platform {
namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kBusInterface = "org.freedesktop.DBus";

// RequestName's flag and answers, fixed by the D-Bus protocol.
constexpr std::uint32_t kDoNotQueue = 4;
constexpr std::uint32_t kPrimaryOwner = 1;
constexpr std::uint32_t kAlreadyOwner = 4;

}  // namespace

DBusConnection::DBusConnection()
    : connection_(sdbus::createSessionBusConnection()),
      bus_(sdbus::createProxy(*connection_, kBusName, kBusPath)) {}

DBusConnection::~DBusConnection() {
  StopEventLoop();
}

bool DBusConnection::RequestName(const std::string& name) {
  // Without queueing: a second server must learn at once that the name is
  // taken instead of waiting in line for it.
  std::uint32_t answer = 0;
  bus_->callMethod("RequestName").onInterface(kBusInterface).withArguments(name, kDoNotQueue).storeResultsTo(answer);
  return answer == kPrimaryOwner || answer == kAlreadyOwner;
}

bool DBusConnection::HasOwner(const std::string& name) {
  bool owned = false;
  bus_->callMethod("NameHasOwner").onInterface(kBusInterface).withArguments(name).storeResultsTo(owned);
  return owned;
}

bool DBusConnection::WaitForName(const std::string& name, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + std::max(timeout, std::chrono::milliseconds::zero());
  // A starting server takes its name within moments, or after its own
  // start-up work: poll often at first, then less.
  std::chrono::milliseconds pause{5};
  for (;;) {
    if (HasOwner(name)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{100});
  }
}

void DBusConnection::StartEventLoop() {
  if (loop_.joinable()) return;
  // The library's own loop thread lets a lost bus escape as an exception,
  // which ends the process; here the loop just ends and later calls fail.
  loop_ = std::thread([connection = connection_.get()] {
    try {
      connection->enterEventLoop();
    } catch (const sdbus::Error&) {
    }
  });
}

void DBusConnection::StopEventLoop() {
  if (!loop_.joinable()) return;
  try {
    connection_->leaveEventLoop();
  } catch (const sdbus::Error&) {
    // The loop has ended with its bus already.
  }
  loop_.join();
}

}  // namespace Platform
