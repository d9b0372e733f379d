#pragma once
// Variant: one value of the automation types, the way components pass
// record fields, settings and parameters to each other.
//
// The type tag keeps the exact automation type (VT_I2 and VT_I4 are told
// apart, VT_DATE is not VT_R8) because callers branch and print by it. Texts
// (VT_BSTR) are UTF-8; a one-dimensional byte array (VT_ARRAY | VT_UI1) is a
// byte vector; VT_UNKNOWN and VT_DISPATCH hold a counted reference.
//
// Typed accessors return the stored value and throw CComError
// (DISP_E_TYPEMISMATCH) for another type; ChangeType converts between types
// with the automation rules (numbers round half to even, texts are read as
// numbers, "true"/"false" or dates).

#include "Platform/ComBase.h"
#include "Platform/ComPtr.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

static_assert(sizeof(long) == 8 && !std::is_same_v<long long, std::int64_t>,
              "Variant's constructors assume an LP64 platform");

using VARTYPE = std::uint16_t;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
};

using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
constexpr VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008);

// Currency: the amount times 10,000.
struct CY {
    std::int64_t int64 = 0;
    friend bool operator==(const CY&, const CY&) = default;
};

// Decimal: a 96-bit magnitude (Hi32:Lo64) divided by 10^scale (0..28).
struct DECIMAL {
    static constexpr std::uint8_t kNegative = 0x80;
    std::uint8_t scale = 0;
    std::uint8_t sign = 0;
    std::uint32_t Hi32 = 0;
    std::uint64_t Lo64 = 0;
    friend bool operator==(const DECIMAL&, const DECIMAL&) = default;
};

// The texts the automation conversions give: no trailing zeros after the
// point, no point for whole amounts ("1.5", "-0.25", "3").
std::string CurrencyToText(const CY& value);
std::string DecimalToText(const DECIMAL& value);

class Variant {
public:
    Variant() = default;
    // Exactly bool: a pointer or CComPtr must not turn into VT_BOOL.
    template<class B>
        requires std::same_as<B, bool>
    Variant(B value) : vt_(VT_BOOL), value_(value) {}
    Variant(std::int32_t value) : vt_(VT_I4), value_(std::int64_t{value}) {}
    Variant(std::int64_t value) : vt_(VT_I8), value_(value) {}
    // long long is another type than std::int64_t here (SQLite's integers).
    Variant(long long value) : vt_(VT_I8), value_(std::int64_t{value}) {}
    Variant(std::uint32_t value) : vt_(VT_UI4), value_(std::uint64_t{value}) {}
    Variant(std::uint64_t value) : vt_(VT_UI8), value_(value) {}
    Variant(unsigned long long value) : vt_(VT_UI8), value_(std::uint64_t{value}) {}
    Variant(float value) : vt_(VT_R4), value_(double{value}) {}
    Variant(double value) : vt_(VT_R8), value_(value) {}
    Variant(std::string value) : vt_(VT_BSTR), value_(std::move(value)) {}
    Variant(const char* value) : Variant(std::string(value ? value : "")) {}
    Variant(std::string_view value) : Variant(std::string(value)) {}
    Variant(const CComPtr<IUnknown>& object) : vt_(VT_UNKNOWN), value_(object) {}
    Variant(std::vector<std::uint8_t> bytes) : vt_(VT_ARRAY | VT_UI1), value_(std::move(bytes)) {}

    static Variant Null();
    // Any integer type (VT_I1..VT_UI8, VT_INT, VT_UINT); the value is cut to
    // the type's width as an assignment would.
    static Variant Integer(VARTYPE vt, std::int64_t value);
    static Variant Date(double oleDate);
    static Variant Currency(CY value);
    static Variant Decimal(DECIMAL value);
    static Variant Error(HRESULT scode);
    static Variant HResult(HRESULT hr);
    static Variant Dispatch(const CComPtr<IUnknown>& object);

    VARTYPE Type() const noexcept { return vt_; }
    bool IsEmpty() const noexcept { return vt_ == VT_EMPTY; }
    bool IsNull() const noexcept { return vt_ == VT_NULL; }

    // VT_I1, VT_I2, VT_I4, VT_I8, VT_INT, VT_ERROR, VT_HRESULT.
    std::int64_t IntValue() const;
    // VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_UINT.
    std::uint64_t UIntValue() const;
    // VT_R4, VT_R8, VT_DATE.
    double DoubleValue() const;
    bool BoolValue() const;
    const std::string& StringValue() const;
    CY CurrencyValue() const;
    DECIMAL DecimalValue() const;
    // VT_UNKNOWN, VT_DISPATCH; may be null.
    const CComPtr<IUnknown>& ObjectValue() const;
    // VT_ARRAY | VT_UI1.
    const std::vector<std::uint8_t>& Bytes() const;

    // Converts to VT_BOOL, an integer type, VT_R4, VT_R8 or VT_DATE.
    // S_OK; DISP_E_TYPEMISMATCH for a value that has no such reading (null,
    // objects, arrays, a text that is not a number); DISP_E_OVERFLOW when it
    // does not fit; DISP_E_BADVARTYPE for another target type. `out` is
    // untouched on failure.
    HRESULT ChangeType(VARTYPE target, Variant& out) const;

    std::optional<bool> ToBool() const;
    std::optional<std::int32_t> ToInt32() const;
    std::optional<std::int64_t> ToInt64() const;
    std::optional<double> ToDouble() const;

    // Same type and same value; objects by identity, texts byte for byte.
    friend bool operator==(const Variant& a, const Variant& b) { return a.Equals(b); }

private:
    using Storage = std::variant<std::monostate, std::int64_t, std::uint64_t, double, bool, std::string, CY, DECIMAL,
                                 CComPtr<IUnknown>, std::vector<std::uint8_t>>;

    Variant(VARTYPE vt, Storage value) : vt_(vt), value_(std::move(value)) {}

    bool Equals(const Variant& other) const;

    template<class T>
    const T& Get(std::initializer_list<VARTYPE> types) const;

    VARTYPE vt_ = VT_EMPTY;
    Storage value_;
};

// A value passed as any integer Variant (1, 2, 4 or 8 bytes, signed or
// unsigned, machine-sized); nullopt for texts and every other type, so that a
// text is never taken for a number, and for an unsigned value past the
// signed range.
std::optional<std::int64_t> IntegerOfVariant(const Variant& value);

