#include "x64Adaptor/WordBridgeBus.h"

#include "Platform/DBusError.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>

namespace WordBridgeBus {
namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kBusInterface = "org.freedesktop.DBus";

std::uint64_t MonotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

bool HasOwner(sdbus::IConnection& connection, const std::string& name)
{
    auto bus = sdbus::createProxy(connection, kBusName, kBusPath);
    bool owned = false;
    bus->callMethod("NameHasOwner").onInterface(kBusInterface).withArguments(name).storeResultsTo(owned);
    return owned;
}

} // namespace

ObjectRef NoObject() { return ObjectRef(std::string(), sdbus::ObjectPath("/")); }

sdbus::Error BusError(HRESULT hr, const std::string& text) { return Platform::BusError(kErrorPrefix, hr, text); }

HRESULT ResultOf(const sdbus::Error& error) { return Platform::ResultOfBusError(kErrorPrefix, error); }

void ServeOnce(sdbus::IConnection& connection, std::optional<std::chrono::steady_clock::time_point> deadline)
{
    // What was read already (a sync call reads past its own answer) is
    // handled first; waiting now could wait for what is here.
    bool handled = false;
    while (connection.processPendingRequest())
        handled = true;
    if (handled)
        return;
    const auto data = connection.getEventLoopPollData();
    int timeoutMs = -1;
    if (data.timeout_usec != std::numeric_limits<std::uint64_t>::max()) {
        const std::uint64_t now = MonotonicMicroseconds();
        timeoutMs = data.timeout_usec <= now ? 0 : static_cast<int>(std::min<std::uint64_t>((data.timeout_usec - now + 999) / 1000, 60000));
    }
    if (deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now()).count();
        const int leftMs = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
        timeoutMs = timeoutMs < 0 ? leftMs : std::min(timeoutMs, leftMs);
    }
    pollfd ready{data.fd, data.events, 0};
    if (::poll(&ready, 1, timeoutMs) < 0 && errno != EINTR)
        throw sdbus::Error("org.folivex.WordBridge86.Error.Poll", "cannot wait for the bus");
    while (connection.processPendingRequest()) {
    }
}

std::optional<std::uint32_t> UserOf(sdbus::IConnection& connection, const std::string& name)
{
    try {
        auto bus = sdbus::createProxy(connection, kBusName, kBusPath);
        std::uint32_t uid = 0;
        bus->callMethod("GetConnectionUnixUser").onInterface(kBusInterface).withArguments(name).storeResultsTo(uid);
        return uid;
    } catch (const sdbus::Error&) {
        return std::nullopt;
    }
}

bool WaitForName(sdbus::IConnection& connection, const std::string& name, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool owned = false;
    // Watched before asking, so that a name taken in between is not missed.
    auto watch = connection.addMatch("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                                     "member='NameOwnerChanged',arg0='" + name + "'",
                                     [&owned](sdbus::Message& message) {
                                         std::string changed, oldOwner, newOwner;
                                         message >> changed >> oldOwner >> newOwner;
                                         if (!newOwner.empty())
                                             owned = true;
                                     });
    if (HasOwner(connection, name))
        return true;
    while (!owned && std::chrono::steady_clock::now() < deadline)
        ServeOnce(connection, deadline);
    return owned;
}

} // namespace WordBridgeBus
