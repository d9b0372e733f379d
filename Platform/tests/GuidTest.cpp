/*
 * Checks the way between GUID text and value in both directions, and the form of newly made GUIDs.
 * The strict text form is tried on the optional and the throwing parser together, and formatted
 * text must parse back to the same value.
 */
#include "Platform/Guid.h"

#include "Platform/ComError.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Guid, ParsesOnlyTheBracedRegistryForm)
{
    struct Case {
        const char* label;
        const char* text;
        bool valid;
    };
    // Most bad texts differ from the first valid one in a single point, so a failure names the
    // rule that broke. The sign case keeps the right length, because common number parsers would
    // accept a leading plus.
    const Case cases[] = {
        {"upper case", "{041D4F77-279E-4405-0001-4388361B9CFF}", true},
        {"mixed case kept by plug-in ids", "{B03EF665-0D32-417b-9711-BBE840CC2623}", true},
        {"empty", "", false},
        {"braces only", "{}", false},
        {"without braces", "041D4F77-279E-4405-0001-4388361B9CFF", false},
        {"missing closing brace", "{041D4F77-279E-4405-0001-4388361B9CFF", false},
        {"one digit short", "{041D4F77-279E-4405-0001-4388361B9CF}", false},
        {"one digit long", "{041D4F77-279E-4405-0001-4388361B9CFFF}", false},
        {"dash moved", "{041D4F7-7279E-4405-0001-4388361B9CFF}", false},
        {"dash missing", "{041D4F77-279E-4405-00014-388361B9CFF}", false},
        {"not hex", "{041D4F77-279E-4405-0001-4388361B9CFG}", false},
        {"blank inside", "{041D4F77-279E-4405-0001-4388361B9C F}", false},
        {"surrounding blank", " {041D4F77-279E-4405-0001-4388361B9CFF}", false},
        {"sign in a field", "{+41D4F77-279E-4405-0001-4388361B9CFF}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both parsers must agree on each text: one reports a bad text as an empty optional, the
        // other as an exception.
        EXPECT_EQ(TryParseGuid(c.text).has_value(), c.valid);
        if (c.valid)
            EXPECT_NO_THROW(ParseGuidText(c.text));
        else
            EXPECT_THROW(ParseGuidText(c.text), CComError);
    }
}

TEST(Guid, BadTextErrorNamesTheText)
{
    try {
        ParseGuidText("{not-a-guid}");
        FAIL() << "no exception";
    } catch (const CComError& error) {
        EXPECT_EQ(error.Error(), CO_E_CLASSSTRING);
        // The description has to quote the bad text, since the code alone does not tell which id
        // was wrong.
        EXPECT_NE(error.Description().find("{not-a-guid}"), std::string::npos) << error.what();
    }
}

TEST(Guid, FormatsUpperCaseAndComparesTextsByValue)
{
    const GUID guid = ParseGuidText("{b875e263-b966-4ce1-aa8f-1bf17ddf898d}");
    EXPECT_EQ(FormatGuid(guid), "{B875E263-B966-4CE1-AA8F-1BF17DDF898D}");
    // Formatting changes the letter case but must not change the value.
    EXPECT_EQ(ParseGuidText(FormatGuid(guid)), guid);
    EXPECT_EQ(FormatGuid(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");

    EXPECT_TRUE(SameGuidText("{B875E263-B966-4ce1-AA8F-1BF17DDF898D}", "{b875e263-b966-4CE1-aa8f-1bf17ddf898d}"));
    EXPECT_FALSE(SameGuidText("{B875E263-B966-4ce1-AA8F-1BF17DDF898D}", "{B875E263-B966-4ce1-AA8F-1BF17DDF898E}"));
    EXPECT_FALSE(SameGuidText("", "")) << "two bad texts name no GUID";
}

TEST(Guid, NewGuidsAreRandomVersionFour)
{
    std::set<GUID> seen;
    for (int i = 0; i < 100; ++i) {
        const GUID guid = NewGuid();
        // The version is the top four bits of Data3: 0x4CE1 shifted right by 12 gives 4.
        EXPECT_EQ(guid.Data3 >> 12, 4);
        // The top two bits of this byte must be 10, so it lies between 0x80 and 0xBF; 0xAA masked
        // with 0xC0 gives 0x80.
        EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
        seen.insert(guid);
        EXPECT_EQ(ParseGuidText(FormatGuid(guid)), guid);
    }
    // A repeated value would make the set smaller than the number of rounds.
    EXPECT_EQ(seen.size(), 100u);
}

} // namespace
