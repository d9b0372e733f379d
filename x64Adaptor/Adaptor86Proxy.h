#pragma once
// The 64-bit add-in's side of the bus: ConnectAdaptor86 finds WordBridge86
// through its class entry, starts it when its bus name is absent, and asks
// its factory for an Adaptor86 object; CAdaptor86Proxy then carries each
// call there and its answer back.
//
// An object argument is served on the add-in's connection while the server
// may call it: a control for the duration of its call, the application and
// the ribbon until OnDisconnection. Only the server's connection may call
// them. While a call waits for its answer, this thread serves the
// connection, so the server's questions about the arguments are answered.

#include "Platform/ComPtr.h"
#include "x64Adaptor/WordBridgeInterfaces.h"

#include <chrono>

namespace WordBridgeBus {
// How long a started WordBridge86 may take to appear on the bus.
inline constexpr std::chrono::milliseconds kStartWait{5000};
} // namespace WordBridgeBus

// The forwarder of a new Adaptor86 object; null when WordBridge86 is not
// registered, cannot be started, does not appear on the bus in time, or
// refuses the object.
CComPtr<IAdaptor86> ConnectAdaptor86();
