/*
 * Runs VariantToString over tables of variants and compares the exact text. The first table pairs
 * each value with the one text its type must give, and passes a default that must not show up in
 * the result. The second holds values that have no text, for which the caller's default comes
 * back, or an empty string when none is passed.
 */
#include "SRC/VariantToString.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(VariantToString, EachTypeByItsRule)
{
    struct Case {
        const char* label;
        Variant value;
        const char* text;
    };
    // The value is Lo64 divided by ten to the power of scale: 225 / 10^2 = 2.25.
    DECIMAL twoAndQuarter;
    twoAndQuarter.scale = 2;
    twoAndQuarter.Lo64 = 225;
    // Some expected texts are derived. CY counts ten-thousandths, so 12345 gives 1.2345. E_FAIL is
    // 0x80004005, which read as a signed 32-bit number is -2147467259. A date counts days from
    // 1899-12-30 with the time as the fraction, so 39873.5 is noon on 2009-03-01.
    const Case cases[] = {
        {"bool true is -1", Variant(true), "true"},
        {"bool false", Variant(false), "false"},
        {"double with six decimals", Variant(1.5), "1.500000"},
        {"float with six decimals", Variant(0.25f), "0.250000"},
        {"negative double", Variant(-2.0), "-2.000000"},
        {"large double keeps every digit", Variant(1e20), "100000000000000000000.000000"},
        {"signed byte", Variant::Integer(VT_I1, -5), "-5"},
        {"short", Variant::Integer(VT_I2, -32768), "-32768"},
        {"int", Variant(2147483647), "2147483647"},
        {"machine int", Variant::Integer(VT_INT, -1), "-1"},
        {"error code as signed decimal", Variant::Error(E_FAIL), "-2147467259"},
        {"unsigned byte", Variant::Integer(VT_UI1, 255), "255"},
        {"unsigned int", Variant(4294967295u), "4294967295"},
        {"machine unsigned", Variant::Integer(VT_UINT, 7), "7"},
        {"int64", Variant(INT64_MIN), "-9223372036854775808"},
        {"uint64", Variant(UINT64_MAX), "18446744073709551615"},
        {"text as it is", Variant("题录 Title"), "题录 Title"},
        {"empty text", Variant(""), ""},
        {"currency", Variant::Currency(CY{12345}), "1.2345"},
        {"decimal", Variant::Decimal(twoAndQuarter), "2.25"},
        {"noon", Variant::Date(39873.5), "2009-03-01 12:00:00"},
        {"empty date", Variant::Date(0), "1899-12-30 00:00:00"},
        {"hresult upper case", Variant::HResult(MakeHResult(0x8000ffff)), "0x8000FFFF"},
        {"hresult success", Variant::HResult(S_FALSE), "0x00000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(VariantToString(c.value, "default"), c.text);
    }
}

TEST(VariantToString, ValuesWithoutTextGiveTheDefault)
{
    // A null pointer inside a variant counts as no text, just like an empty variant. The two dates
    // lie a billion days either side of the epoch, far outside the years a date can express.
    const Variant cases[] = {
        Variant(), Variant::Null(), Variant(CComPtr<IUnknown>()), Variant::Dispatch(nullptr),
        Variant(std::vector<std::uint8_t>{1, 2}), Variant::Date(1e9), Variant::Date(-1e9),
    };
    for (const auto& value : cases) {
        SCOPED_TRACE(value.Type());
        EXPECT_EQ(VariantToString(value, "无"), "无");
        EXPECT_EQ(VariantToString(value), "");
    }
}

} // namespace
