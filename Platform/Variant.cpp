/*
 * Builds, reads, converts and compares tagged automation values, and writes currency and decimal
 * amounts as text. Several tags share one storage alternative (signed integers and status codes an
 * int64, reals and dates a double), so the tag has to be checked before the storage is read. The
 * factories set tag and storage together, and the typed accessors go through Get, which throws on
 * a wrong tag. ChangeType reads the source as one long double and then fits it to the target; the
 * To... methods wrap it and turn its failures into nullopt.
 */
#include "Platform/Variant.h"

#include "Platform/AsciiCase.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// VT_ERROR and VT_HRESULT are stored as int64 too but are left out, so ChangeType does not read a
// status code as a number.
bool IsSignedInteger(VARTYPE vt)
{
    return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_I8 || vt == VT_INT;
}

bool IsUnsignedInteger(VARTYPE vt)
{
    return vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UI8 || vt == VT_UINT;
}

// Both bounds are inclusive, and long double so that ChangeType can compare its rounded number
// with them directly.
struct IntegerRange {
    long double min;
    long double max;
};

// The default branch serves VT_UI8, so callers must pass an integer type: any other tag would get
// the 64-bit unsigned range.
IntegerRange RangeOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: return {INT8_MIN, INT8_MAX};
    case VT_I2: return {INT16_MIN, INT16_MAX};
    case VT_I4:
    case VT_INT: return {INT32_MIN, INT32_MAX};
    case VT_I8: return {static_cast<long double>(INT64_MIN), static_cast<long double>(INT64_MAX)};
    case VT_UI1: return {0, UINT8_MAX};
    case VT_UI2: return {0, UINT16_MAX};
    case VT_UI4:
    case VT_UINT: return {0, UINT32_MAX};
    default: return {0, static_cast<long double>(UINT64_MAX)};
    }
}

// A text of blanks alone gives an empty string, which ParseNumberText then rejects instead of
// reading it as 0.
std::string TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A number written in the C locale, blanks around allowed; no hex, no inf/nan.
std::optional<long double> ParseNumberText(std::string_view text)
{
    std::string trimmed = TrimBlanks(text);
    // from_chars accepts a leading minus but no plus, so the plus is removed first.
    if (!trimmed.empty() && trimmed.front() == '+')
        trimmed.erase(0, 1);
    // The character set keeps out "inf", "nan" and hex digits, the first two of which from_chars
    // would accept.
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789.-eE+") != std::string::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // The whole text must be used up: "1.5.2" passes the character check, but parsing stops at the
    // second point and the text is rejected.
    if (ec != std::errc() || end != trimmed.data() + trimmed.size())
        return std::nullopt;
    return value;
}

// 96-bit magnitude and scale to text, trailing zeros after the point dropped.
std::string ScaledToText(bool negative, unsigned __int128 magnitude, int scale)
{
    std::string digits;
    // A do loop, so that a magnitude of 0 still gives the digit "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) {
        // Pads until one digit stands before the point. Magnitude 2500 with scale 4 becomes
        // "02500", then "0.2500", and ends as "0.25" once the zeros are dropped.
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<std::size_t>(scale) - digits.size() + 1, '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    // A decimal can carry the sign flag on a zero magnitude; it prints as "0", not "-0".
    if (negative && digits != "0")
        digits.insert(0, 1, '-');
    return digits;
}

} // namespace

std::string CurrencyToText(const CY& value)
{
    const bool negative = value.int64 < 0;
    // Widened to 128 bits before negating, because the lowest int64 has no positive counterpart in
    // 64 bits.
    const auto magnitude = negative ? static_cast<unsigned __int128>(-static_cast<__int128>(value.int64))
                                    : static_cast<unsigned __int128>(value.int64);
    return ScaledToText(negative, magnitude, 4);
}

std::string DecimalToText(const DECIMAL& value)
{
    const auto magnitude = (static_cast<unsigned __int128>(value.Hi32) << 64) | value.Lo64;
    return ScaledToText((value.sign & DECIMAL::kNegative) != 0, magnitude, std::min<int>(value.scale, 28));
}

// Null and empty both store monostate and differ by tag alone; ChangeType reads empty as 0 but
// refuses null.
Variant Variant::Null()
{
    return Variant(VT_NULL, std::monostate{});
}

// The casts cut the value and the braces pick the storage: int64 for signed tags, uint64 for
// unsigned ones, as IntValue, UIntValue and ChangeType expect. 300 as VT_UI1 gives 44, 200 as
// VT_I1 gives -56, and -1 as VT_UI8 gives 18446744073709551615.
Variant Variant::Integer(VARTYPE vt, std::int64_t value)
{
    switch (vt) {
    case VT_I1: return Variant(vt, std::int64_t{static_cast<std::int8_t>(value)});
    case VT_I2: return Variant(vt, std::int64_t{static_cast<std::int16_t>(value)});
    case VT_I4:
    case VT_INT: return Variant(vt, std::int64_t{static_cast<std::int32_t>(value)});
    case VT_I8: return Variant(vt, value);
    case VT_UI1: return Variant(vt, std::uint64_t{static_cast<std::uint8_t>(value)});
    case VT_UI2: return Variant(vt, std::uint64_t{static_cast<std::uint16_t>(value)});
    case VT_UI4:
    case VT_UINT: return Variant(vt, std::uint64_t{static_cast<std::uint32_t>(value)});
    case VT_UI8: return Variant(vt, static_cast<std::uint64_t>(value));
    default: throw CComError(DISP_E_BADVARTYPE, "Variant::Integer: not an integer type: " + std::to_string(vt));
    }
}

Variant Variant::Date(double oleDate)
{
    return Variant(VT_DATE, oleDate);
}

Variant Variant::Currency(CY value)
{
    return Variant(VT_CY, value);
}

Variant Variant::Decimal(DECIMAL value)
{
    return Variant(VT_DECIMAL, value);
}

Variant Variant::Error(HRESULT scode)
{
    return Variant(VT_ERROR, std::int64_t{scode});
}

Variant Variant::HResult(HRESULT hr)
{
    return Variant(VT_HRESULT, std::int64_t{hr});
}

// The pointer is stored as given. The same pointer passed to the constructor is tagged VT_UNKNOWN,
// and the two Variants compare unequal.
Variant Variant::Dispatch(const CComPtr<IUnknown>& object)
{
    return Variant(VT_DISPATCH, object);
}

// The tag list must name only tags whose storage is T, or std::get throws its own exception
// instead of CComError. The reference points into this Variant and ends when its value is replaced
// or destroyed.
template<class T>
const T& Variant::Get(std::initializer_list<VARTYPE> types) const
{
    if (std::find(types.begin(), types.end(), vt_) == types.end())
        throw CComError(DISP_E_TYPEMISMATCH, "Variant holds type " + std::to_string(vt_) + ", not the one asked for");
    return std::get<T>(value_);
}

std::int64_t Variant::IntValue() const
{
    return Get<std::int64_t>({VT_I1, VT_I2, VT_I4, VT_I8, VT_INT, VT_ERROR, VT_HRESULT});
}

std::uint64_t Variant::UIntValue() const
{
    return Get<std::uint64_t>({VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_UINT});
}

double Variant::DoubleValue() const
{
    return Get<double>({VT_R4, VT_R8, VT_DATE});
}

bool Variant::BoolValue() const
{
    return Get<bool>({VT_BOOL});
}

const std::string& Variant::StringValue() const
{
    return Get<std::string>({VT_BSTR});
}

CY Variant::CurrencyValue() const
{
    return Get<CY>({VT_CY});
}

DECIMAL Variant::DecimalValue() const
{
    return Get<DECIMAL>({VT_DECIMAL});
}

const CComPtr<IUnknown>& Variant::ObjectValue() const
{
    return Get<CComPtr<IUnknown>>({VT_UNKNOWN, VT_DISPATCH});
}

const std::vector<std::uint8_t>& Variant::Bytes() const
{
    return Get<std::vector<std::uint8_t>>({VT_ARRAY | VT_UI1});
}

// Every assignment to `out` is followed at once by a return, so `out` may be this same Variant.
HRESULT Variant::ChangeType(VARTYPE target, Variant& out) const
{
    const bool toInteger = IsSignedInteger(target) || IsUnsignedInteger(target);
    // Checked before the same-type shortcut, so asking a text for VT_BSTR is refused as well.
    if (!toInteger && target != VT_BOOL && target != VT_R4 && target != VT_R8 && target != VT_DATE)
        return DISP_E_BADVARTYPE;
    // A plain copy with no range or finiteness check: a NaN in a VT_R8 passes here, but is a type
    // mismatch when the target is VT_R4.
    if (target == vt_) {
        out = *this;
        return S_OK;
    }

    // The source read as a number: exact for integers, a double otherwise.
    std::optional<long double> number;
    bool exactInteger = false;
    if (vt_ == VT_EMPTY) {
        number = 0;
        exactInteger = true;
    } else if (IsSignedInteger(vt_)) {
        number = static_cast<long double>(std::get<std::int64_t>(value_));
        exactInteger = true;
    } else if (IsUnsignedInteger(vt_)) {
        number = static_cast<long double>(std::get<std::uint64_t>(value_));
        exactInteger = true;
    } else if (vt_ == VT_R4 || vt_ == VT_R8 || vt_ == VT_DATE) {
        number = std::get<double>(value_);
    } else if (vt_ == VT_BOOL) {
        // True counts as -1, so it converts to -1 in signed types and real numbers, and overflows
        // in unsigned ones.
        number = std::get<bool>(value_) ? VARIANT_TRUE : VARIANT_FALSE;
        exactInteger = true;
    } else if (vt_ == VT_CY) {
        number = static_cast<long double>(std::get<CY>(value_).int64) / 10000;
    } else if (vt_ == VT_DECIMAL) {
        const auto& d = std::get<DECIMAL>(value_);
        long double magnitude = std::ldexp(static_cast<long double>(d.Hi32), 64) + static_cast<long double>(d.Lo64);
        number = magnitude / std::pow(10.0L, d.scale) * ((d.sign & DECIMAL::kNegative) ? -1 : 1);
    } else if (vt_ == VT_BSTR) {
        const auto& text = std::get<std::string>(value_);
        // The words are tried first; other texts go on to the number reading, so "2" becomes true
        // and "yes" is a mismatch.
        if (target == VT_BOOL) {
            const std::string trimmed = TrimBlanks(text);
            if (EqualsNoCase(trimmed, "true")) {
                out = Variant(true);
                return S_OK;
            }
            if (EqualsNoCase(trimmed, "false")) {
                out = Variant(false);
                return S_OK;
            }
        }
        if (target == VT_DATE) {
            const auto date = ParseOleDateText(text);
            if (!date)
                return DISP_E_TYPEMISMATCH;
            out = Date(*date);
            return S_OK;
        }
        number = ParseNumberText(text);
    } else if (vt_ == VT_HRESULT) {
        return DISP_E_BADVARTYPE;
    }
    // Null, objects, byte arrays and VT_ERROR have set no number by now. NaN must stop here too:
    // it compares false with both range bounds below and would reach the integer cast, where its
    // result is undefined.
    if (!number || !std::isfinite(static_cast<double>(*number)))
        return DISP_E_TYPEMISMATCH;

    if (target == VT_BOOL) {
        out = Variant(*number != 0);
        return S_OK;
    }
    if (target == VT_R8) {
        out = Variant(static_cast<double>(*number));
        return S_OK;
    }
    if (target == VT_R4) {
        if (std::fabs(*number) > FLT_MAX)
            return DISP_E_OVERFLOW;
        out = Variant(static_cast<float>(*number));
        return S_OK;
    }
    if (target == VT_DATE) {
        if (*number < kMinOleDate || *number > kMaxOleDate)
            return DISP_E_OVERFLOW;
        out = Date(static_cast<double>(*number));
        return S_OK;
    }

    // Integers: automation rounds half to even (2.5 -> 2, 3.5 -> 4), which
    // is the default floating-point rounding. long double holds every 64-bit
    // integer exactly.
    const long double whole = exactInteger ? *number : std::nearbyint(*number);
    // The range is checked after rounding: for VT_UI1, 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows.
    const IntegerRange range = RangeOf(target);
    if (whole < range.min || whole > range.max)
        return DISP_E_OVERFLOW;
    // Values above the int64 maximum must pass through uint64 first, since a direct cast from
    // floating point would be undefined; Integer then restores the same bits.
    if (IsUnsignedInteger(target))
        out = Integer(target, static_cast<std::int64_t>(static_cast<std::uint64_t>(whole)));
    else
        out = Integer(target, static_cast<std::int64_t>(whole));
    return S_OK;
}

std::optional<bool> Variant::ToBool() const
{
    Variant converted;
    if (FAILED(ChangeType(VT_BOOL, converted)))
        return std::nullopt;
    return converted.BoolValue();
}

// ChangeType has already checked the range, so the narrowing cast loses nothing: 2.5 gives 2, and
// 2147483648 gives nullopt.
std::optional<std::int32_t> Variant::ToInt32() const
{
    Variant converted;
    if (FAILED(ChangeType(VT_I4, converted)))
        return std::nullopt;
    return static_cast<std::int32_t>(converted.IntValue());
}

std::optional<std::int64_t> Variant::ToInt64() const
{
    Variant converted;
    if (FAILED(ChangeType(VT_I8, converted)))
        return std::nullopt;
    return converted.IntValue();
}

std::optional<double> Variant::ToDouble() const
{
    Variant converted;
    if (FAILED(ChangeType(VT_R8, converted)))
        return std::nullopt;
    return converted.DoubleValue();
}

// Equal tags mean the same storage alternative, which the std::get in the visitor relies on.
// Nothing is converted: 1 as VT_I4 differs from 1 as VT_I8, and decimals compare field by field,
// so 10 with scale 1 differs from 1 with scale 0.
bool Variant::Equals(const Variant& other) const
{
    if (vt_ != other.vt_)
        return false;
    return std::visit(
        [&other](const auto& mine) {
            using T = std::decay_t<decltype(mine)>;
            const T& theirs = std::get<T>(other.value_);
            if constexpr (std::is_same_v<T, CComPtr<IUnknown>>)
                return mine.Get() == theirs.Get();
            else
                return mine == theirs;
        },
        value_);
}

// Goes by the tag instead of ChangeType, so empty, booleans and dates give nullopt here although
// ToInt64 would convert them.
std::optional<std::int64_t> IntegerOfVariant(const Variant& value)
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
    // The one integer type that can exceed int64: 9223372036854775808 gives nullopt instead of
    // wrapping to a negative number.
    case VT_UI8:
        return value.UIntValue() > static_cast<std::uint64_t>(INT64_MAX)
                   ? std::nullopt
                   : std::optional<std::int64_t>(static_cast<std::int64_t>(value.UIntValue()));
    default:
        return std::nullopt;
    }
}
