#pragma once
// What both sides of the bridge agree on for the session bus
// (WordBridge86.xml): WordBridge86's name and paths, how a failure's result
// code travels as a bus error, how an object argument travels as a
// reference, and how one thread serves its connection while it waits.
//
// Both sides serve their connection on the thread that makes the calls, one
// message at a time, as a single-threaded apartment does: a call that is
// waiting for its answer still serves the calls that come back to it (the
// server asking for a control's id during OnButtonClicked).

#include "Platform/ComBase.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace WordBridgeBus {

inline constexpr const char* kName = "org.folivex.WordBridge86";
inline constexpr const char* kFactoryPath = "/org/folivex/WordBridge86";
inline constexpr const char* kAdaptorPathPrefix = "/org/folivex/WordBridge86/Adaptor";
inline constexpr const char* kAdaptorInterface = "org.folivex.WordBridge86.Adaptor86";
// A failure is this prefix and the result code in eight upper-case hex
// digits ("...Error.H80004001").
inline constexpr const char* kErrorPrefix = "org.folivex.WordBridge86.Error.H";

// An object that the calling side serves: its connection's unique name and
// the path; an empty name stands for no object.
using ObjectRef = sdbus::Struct<std::string, sdbus::ObjectPath>;
ObjectRef NoObject();

sdbus::Error BusError(HRESULT hr, const std::string& text = {});
// The result code a failed call carries; E_FAIL for a bus error of another
// kind (the peer left, the object is gone, the call timed out).
HRESULT ResultOf(const sdbus::Error& error);

// Handles what has arrived on the connection; when nothing had, waits for
// more until the deadline (none: until something arrives or the
// connection's own timers are due) and handles it. Calls that arrive are
// answered from here; callers loop until what they wait for has come.
void ServeOnce(sdbus::IConnection& connection,
               std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// The user id of the connection that owns a bus name; nullopt when the bus
// does not know it.
std::optional<std::uint32_t> UserOf(sdbus::IConnection& connection, const std::string& name);

// Waits, by watching the bus's name changes, until some connection owns
// the name; false when the time passes first.
bool WaitForName(sdbus::IConnection& connection, const std::string& name, std::chrono::milliseconds timeout);

} // namespace WordBridgeBus
