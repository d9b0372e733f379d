#pragma once
// The objects a caller passes to WordBridge86, seen from the server: the
// application, the ribbon and a control stay in the caller's process and
// are reached back through the bus while the caller serves them (a control
// for the duration of its call, the application and the ribbon until
// OnDisconnection). A call on one the caller no longer serves fails with
// E_FAIL; it never throws into the add-in.

#include "Platform/ComPtr.h"
#include "x64Adaptor/WordBridgeBus.h"
#include "x64Adaptor/WordBridgeInterfaces.h"

namespace WordBridgeBus {

enum class ArgumentKind { kApplication, kRibbon, kControl };

// The proxy of the referenced object; null for the empty reference.
CComPtr<IDispatch> ArgumentProxy(sdbus::IConnection& connection, const ObjectRef& reference, ArgumentKind kind);

} // namespace WordBridgeBus
