#pragma once
// Failures crossing the session bus: a server answers a failed call with
// the error "<prefix><code>" (the result code in eight upper-case hex
// digits) and the failure's text; its clients read the code back.

#include <string>
#include <string_view>

#include <sdbus-c++/Error.h>

#include "Platform/ComBase.h"

namespace Platform {

sdbus::Error BusError(std::string_view prefix, HRESULT hr, const std::string& text);
// The code of an error named "<prefix><code>"; E_FAIL for any other name,
// and for a name that carries a success code.
HRESULT ResultOfBusError(std::string_view prefix, const sdbus::Error& error);

}  // namespace Platform
