/*
 * Pins the basic rules of result codes and GUID values, most of them at compile time, so that
 * breaking one stops the build.
 */
#include "Platform/ComBase.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

TEST(ComBase, SuccessIsTheSignOfTheCode)
{
    // S_FALSE is not zero and still counts as success, so comparing with S_OK is no test for
    // failure.
    static_assert(SUCCEEDED(S_OK) && SUCCEEDED(S_FALSE) && !FAILED(S_FALSE));
    static_assert(FAILED(E_FAIL) && FAILED(REGDB_E_CLASSNOTREG) && !SUCCEEDED(E_POINTER));
    // Failure codes are negative as signed numbers; the cast allows comparison with the usual
    // hexadecimal form.
    EXPECT_EQ(static_cast<std::uint32_t>(E_POINTER), 0x80004003u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057u);
}

TEST(ComBase, GuidLiteralsAreValuesWithOrderAndHash)
{
    constexpr GUID upper = GuidLiteral("{B875E263-B966-4CE1-AA8F-1BF17DDF898D}");
    constexpr GUID mixed = GuidLiteral("{B875E263-B966-4ce1-AA8F-1BF17DDF898D}");
    constexpr GUID next = GuidLiteral("{B875E263-B966-4ce1-AA8F-1BF17DDF898E}");
    static_assert(upper == mixed, "case does not make another GUID");
    static_assert(upper.Data1 == 0xB875E263 && upper.Data2 == 0xB966 && upper.Data3 == 0x4CE1);
    static_assert(upper.Data4[0] == 0xAA && upper.Data4[7] == 0x8D);
    static_assert(upper < next && !(next < upper) && !(upper < mixed));
    EXPECT_NE(upper, next);
    const std::unordered_set<GUID> set{upper, mixed, next, GUID_NULL};
    // Four values go in, but upper and mixed are equal and must also hash alike.
    EXPECT_EQ(set.size(), 3u);
}

} // namespace
