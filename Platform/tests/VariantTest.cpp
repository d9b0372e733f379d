/*
 * Exercises a value that carries its Automation type with it. Construction chooses the type, the
 * plain accessors accept only a fitting type and throw otherwise, and ChangeType converts by rule
 * and answers with an HRESULT. The To... shortcuts give an empty optional where a conversion
 * fails. Most checks run from tables whose label is put in the trace, so a failure names its row.
 */
#include "Platform/Variant.h"

#include "Platform/ComError.h"
#include "Platform/tests/ComTestInterfaces.h"

#include <gtest/gtest.h>

namespace {

TEST(Variant, ConstructorsPickTheAutomationType)
{
    struct Case {
        const char* label;
        Variant value;
        VARTYPE type;
    };
    // C++ converts a pointer to bool more readily than to std::string, so the literal row fails if
    // no constructor takes const char* directly. On platforms where int64_t is long, it and long
    // long are distinct types, and both must give VT_I8.
    const Case cases[] = {
        {"default", Variant(), VT_EMPTY},
        {"null", Variant::Null(), VT_NULL},
        {"bool", Variant(true), VT_BOOL},
        {"int", Variant(5), VT_I4},
        {"int64", Variant(std::int64_t{5}), VT_I8},
        {"long long", Variant(5LL), VT_I8},
        {"unsigned long long", Variant(5ULL), VT_UI8},
        {"unsigned", Variant(5u), VT_UI4},
        {"uint64", Variant(std::uint64_t{5}), VT_UI8},
        {"float", Variant(1.5f), VT_R4},
        {"double", Variant(1.5), VT_R8},
        {"literal text", Variant("题录"), VT_BSTR},
        {"string", Variant(std::string("x")), VT_BSTR},
        {"bytes", Variant(std::vector<std::uint8_t>{1, 2}), VT_ARRAY | VT_UI1},
        {"object", Variant(CComPtr<IUnknown>()), VT_UNKNOWN},
        {"dispatch", Variant::Dispatch(nullptr), VT_DISPATCH},
        {"date", Variant::Date(39873.5), VT_DATE},
        {"currency", Variant::Currency(CY{15000}), VT_CY},
        {"error", Variant::Error(E_FAIL), VT_ERROR},
        {"hresult", Variant::HResult(E_FAIL), VT_HRESULT},
        {"short integer", Variant::Integer(VT_I2, 7), VT_I2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.Type(), c.type);
    }
    EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).StringValue(), "") << "a null text is empty";
}

TEST(Variant, IntegerTypesCutToTheirWidth)
{
    // Integer keeps the low bits and does not refuse: 200 as a signed byte is 200 - 256 = -56, and
    // 300 as an unsigned byte is 300 - 256 = 44. A type that is no integer throws.
    EXPECT_EQ(Variant::Integer(VT_I1, 200).IntValue(), -56);
    EXPECT_EQ(Variant::Integer(VT_UI1, 300).UIntValue(), 44u);
    EXPECT_EQ(Variant::Integer(VT_I2, -1).IntValue(), -1);
    EXPECT_EQ(Variant::Integer(VT_UI4, -1).UIntValue(), 0xFFFFFFFFu);
    EXPECT_THROW(Variant::Integer(VT_BSTR, 1), CComError);
}

TEST(Variant, AccessorsRefuseAnotherType)
{
    // Accessors do not convert: the text "1" is no integer here, although ChangeType would make it
    // one.
    const Variant text("1");
    EXPECT_EQ(text.StringValue(), "1");
    try {
        (void)text.IntValue();
        FAIL() << "no exception";
    } catch (const CComError& error) {
        EXPECT_EQ(error.Error(), DISP_E_TYPEMISMATCH);
    }
    EXPECT_THROW((void)Variant(1.0).UIntValue(), CComError);
    EXPECT_THROW((void)Variant().BoolValue(), CComError);
    // Types stored alike share an accessor: a date is read as a double, an HRESULT as an int.
    EXPECT_EQ(Variant::Date(2.5).DoubleValue(), 2.5);
    EXPECT_EQ(Variant::HResult(E_POINTER).IntValue(), E_POINTER);
}

TEST(Variant, ChangeTypeFollowsTheAutomationRules)
{
    struct Case {
        const char* label;
        Variant from;
        VARTYPE target;
        HRESULT hr;
        // Left empty in the rows that fail, where it is not compared.
        Variant expected;
    };
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. Currency counts ten-thousandths,
    // so 25000 is 2.5 and also gives 2. The UINT64_MAX row needs a path without double, which
    // would round it up to 2^64 and out of range. Dates count days from 1899-12-30 with the time
    // as fraction, so 39873.5 is noon on 2009-03-01. Unreadable content is a type mismatch, a
    // number outside the target's range an overflow.
    const Case cases[] = {
        {"same type is a copy", Variant(7), VT_I4, S_OK, Variant(7)},
        {"empty is zero", Variant(), VT_I4, S_OK, Variant(0)},
        {"empty is false", Variant(), VT_BOOL, S_OK, Variant(false)},
        {"null has no value", Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"half rounds to even down", Variant(2.5), VT_I4, S_OK, Variant(2)},
        {"half rounds to even up", Variant(3.5), VT_I4, S_OK, Variant(4)},
        {"negative half", Variant(-2.5), VT_I4, S_OK, Variant(-2)},
        {"true is minus one", Variant(true), VT_I4, S_OK, Variant(-1)},
        {"number text", Variant(" 42 "), VT_I4, S_OK, Variant(42)},
        {"decimal text rounds", Variant("2.6"), VT_I4, S_OK, Variant(3)},
        {"word text", Variant("abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"empty text", Variant(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"hex text is not a number", Variant("0x10"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"too big for I4", Variant(std::int64_t{1} << 40), VT_I4, DISP_E_OVERFLOW, {}},
        {"negative to unsigned", Variant(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        {"largest uint64 stays exact", Variant(UINT64_MAX), VT_UI8, S_OK, Variant(UINT64_MAX)},
        {"int64 limit to unsigned", Variant(INT64_MAX), VT_UI8, S_OK, Variant(std::uint64_t{INT64_MAX})},
        {"byte range", Variant(255), VT_UI1, S_OK, Variant::Integer(VT_UI1, 255)},
        {"byte overflow", Variant(256), VT_UI1, DISP_E_OVERFLOW, {}},
        {"currency", Variant::Currency(CY{25000}), VT_I4, S_OK, Variant(2)},
        {"date to double", Variant::Date(39873.5), VT_R8, S_OK, Variant(39873.5)},
        {"text true", Variant("True"), VT_BOOL, S_OK, Variant(true)},
        {"text false", Variant(" FALSE "), VT_BOOL, S_OK, Variant(false)},
        {"number text to bool", Variant("0"), VT_BOOL, S_OK, Variant(false)},
        {"word to bool", Variant("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {"nonzero to bool", Variant(0.1), VT_BOOL, S_OK, Variant(true)},
        {"date text", Variant("2009-03-01 12:00:00"), VT_DATE, S_OK, Variant::Date(39873.5)},
        {"bad date text", Variant("2009-02-30"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {"number beyond dates", Variant(1e9), VT_DATE, DISP_E_OVERFLOW, {}},
        {"object has no number", Variant(CComPtr<IUnknown>()), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"error code has no number", Variant::Error(E_FAIL), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"bytes have no number", Variant(std::vector<std::uint8_t>{1}), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"text target not offered", Variant(1), VT_BSTR, DISP_E_BADVARTYPE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Holds a known text beforehand, so that a failed conversion can be shown to leave the
        // target as it was.
        Variant out = Variant("untouched");
        EXPECT_EQ(c.from.ChangeType(c.target, out), c.hr);
        if (c.hr == S_OK)
            EXPECT_TRUE(out == c.expected) << "type " << out.Type();
        else
            EXPECT_EQ(out.StringValue(), "untouched");
    }
}

TEST(Variant, ShortcutConversions)
{
    EXPECT_EQ(Variant("12").ToInt32(), 12);
    EXPECT_EQ(Variant("x").ToBool(), std::nullopt);
    // An empty optional keeps "not convertible" apart from false, so a caller's default of true
    // survives.
    EXPECT_EQ(Variant("x").ToBool().value_or(true), true) << "callers fall back on their default";
    // The value is above INT64_MAX; it gives nothing instead of wrapping to -1.
    EXPECT_EQ(Variant(UINT64_MAX).ToInt64(), std::nullopt);
    EXPECT_EQ(Variant(3).ToDouble(), 3.0);
}

TEST(Variant, EqualityNeedsTheSameTypeAndValue)
{
    CComPtr<ICounter> counter = MakeComObject<CCounter>();
    const CComPtr<IUnknown> object = counter.QueryInterface<IUnknown>();
    EXPECT_TRUE(Variant::Null() == Variant::Null());
    EXPECT_FALSE(Variant::Null() == Variant());
    EXPECT_FALSE(Variant(1) == Variant(std::int64_t{1})) << "VT_I4 and VT_I8 differ";
    // The same double under another type is not equal: the type is compared as well as the value.
    EXPECT_FALSE(Variant(39873.5) == Variant::Date(39873.5));
    EXPECT_TRUE(Variant("a") == Variant(std::string("a")));
    EXPECT_FALSE(Variant("a") == Variant("A"));
    // Both sides hold the same interface pointer; a null pointer of the same type is a different
    // value.
    EXPECT_TRUE(Variant(object) == Variant(object));
    EXPECT_FALSE(Variant(object) == Variant(CComPtr<IUnknown>()));
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its arguments.
    EXPECT_TRUE((Variant(std::vector<std::uint8_t>{1, 2}) == Variant(std::vector<std::uint8_t>{1, 2})));
}

TEST(Variant, CurrencyAndDecimalTexts)
{
    struct Case {
        const char* label;
        std::string text;
        const char* expected;
    };
    // A decimal is its whole number divided by ten to the scale: 150 with scale 2 is 1.5, and 5
    // with scale 4 and the sign set is -0.0005.
    DECIMAL oneAndHalf;
    oneAndHalf.scale = 2;
    oneAndHalf.Lo64 = 150;
    DECIMAL negativeSmall;
    negativeSmall.scale = 4;
    negativeSmall.sign = DECIMAL::kNegative;
    negativeSmall.Lo64 = 5;
    // Hi32 sits above the 64 bits of Lo64, so 1 there alone means 2^64, more than a 64-bit integer
    // can hold.
    DECIMAL huge;
    huge.Hi32 = 1;
    // For -2500 the whole part is 0 and carries no sign, so the minus has to be written separately
    // to get -0.25. INT64_MIN has no positive counterpart in 64 signed bits, so simply negating it
    // before formatting would overflow.
    const Case cases[] = {
        {"whole currency", CurrencyToText(CY{30000}), "3"},
        {"currency fraction", CurrencyToText(CY{12345}), "1.2345"},
        {"trailing zeros dropped", CurrencyToText(CY{15000}), "1.5"},
        {"negative below one", CurrencyToText(CY{-2500}), "-0.25"},
        {"zero", CurrencyToText(CY{0}), "0"},
        {"most negative", CurrencyToText(CY{INT64_MIN}), "-922337203685477.5808"},
        {"decimal", DecimalToText(oneAndHalf), "1.5"},
        {"small negative decimal", DecimalToText(negativeSmall), "-0.0005"},
        {"96-bit decimal", DecimalToText(huge), "18446744073709551616"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.text, c.expected);
    }
}

} // namespace
