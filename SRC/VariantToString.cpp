#include "SRC/VariantToString.h"

#include "Platform/OleDate.h"

#include <charconv>
#include <cstdio>

namespace {

// Six decimals with a point whatever the locale: the text goes into files
// and lists that other code reads back.
std::string FixedSix(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string VariantToString(const Variant& value, const std::string& defaultText)
{
    switch (value.Type()) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
    case VT_I8:
        return std::to_string(value.IntValue());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8:
        return std::to_string(value.UIntValue());
    case VT_R4:
    case VT_R8:
        return FixedSix(value.DoubleValue());
    case VT_BOOL:
        return value.BoolValue() ? "true" : "false";
    case VT_BSTR:
        return value.StringValue();
    case VT_CY:
        return CurrencyToText(value.CurrencyValue());
    case VT_DECIMAL:
        return DecimalToText(value.DecimalValue());
    case VT_DATE:
        return FormatOleDate(value.DoubleValue()).value_or(defaultText);
    case VT_HRESULT: {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value.IntValue()));
        return buffer;
    }
    default:
        return defaultText;
    }
}
