/*
 * Carries a result code across the bus inside the error's name: one function appends it as eight
 * hex digits, the other checks that shape and reads it back.
 */
#include "Platform/DBusError.h"

#include <cstdint>
#include <cstdio>

namespace Platform {

sdbus::Error BusError(std::string_view prefix, HRESULT hr, const std::string& text) {
  char code[16];
  std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
  std::string name(prefix);
  name += code;
  // Without a text, the name doubles as the message.
  return sdbus::Error(name, text.empty() ? name : text);
}

HRESULT ResultOfBusError(std::string_view prefix, const sdbus::Error& error) {
  const std::string& name = error.getName();
  // Exactly eight characters must follow the prefix, so the loop below cannot overflow 32 bits.
  if (name.size() != prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) return E_FAIL;
  std::uint32_t code = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return E_FAIL;
    code = code * 16 + static_cast<std::uint32_t>(digit);
  }
  // A failure name that names a success would turn a failed call into a
  // good one.
  const HRESULT hr = static_cast<HRESULT>(code);
  return FAILED(hr) ? hr : E_FAIL;
}

}  // namespace Platform
