#pragma once
// The value of a VARIANT of any integer type (1, 2, 4 or 8 bytes, signed or
// unsigned, machine-sized), as the server's objects read ids, states and
// indexes; nullopt for every other type, texts and doubles included.

#include <cstdint>
#include <limits>
#include <optional>

#include "Platform/Variant.h"

inline std::optional<std::int64_t> IntegerOfVariant(const Variant& value) {
  switch (value.Type()) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
      return value.IntValue();
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT: {
      const std::uint64_t unsignedValue = value.UIntValue();
      constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      return static_cast<std::int64_t>(unsignedValue > kMax ? kMax : unsignedValue);
    }
    default:
      return std::nullopt;
  }
}
