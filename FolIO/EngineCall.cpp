/*
 * Widens a variant of an integer type to a signed 64-bit number and gives nullopt for other types.
 */
#include "FolIO/EngineCall_p.h"

namespace FolIO {

std::optional<std::int64_t> IntegerArgument(const Variant& value)
{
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
    case VT_UINT:
        return static_cast<std::int64_t>(value.UIntValue());
    case VT_UI8:
        // From 2^63 on the cast could not keep the value, so nothing is returned.
        return value.UIntValue() > static_cast<std::uint64_t>(INT64_MAX)
                   ? std::nullopt
                   : std::optional<std::int64_t>(static_cast<std::int64_t>(value.UIntValue()));
    default:
        return std::nullopt;
    }
}

} // namespace FolIO
