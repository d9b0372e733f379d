// The export download's two ends that are plain code: the body built from
// the export page's fields, and the answer's encoding and text.

#include "Perioscan/ExportBody.h"
#include "Perioscan/TextEncoding.h"
#include "Platform/TextCodec.h"

#include <gtest/gtest.h>

namespace Perioscan {
namespace {

// The part of the body that is the same in every case, because the builder takes just four values:
// No, WXID, Class and Flag, in that order.
constexpr const char* kTail =
    "&Qw=0&To=&Zt=&Para=3&Type=1&DZSJ=1&UserNature=&UserRight=&UserID=0&UserName=&SysInfo=1&CustomField=";

TEST(ExportBody, CommasAtTheEndsGoAndInnerOnesAreWrittenEscapedAsIsEveryOtherByteOfAValue)
{
    // Escaping keeps a value inside its own field: the "&" and "=" of "a&WXID=9" become %26 and
    // %3D, so no second WXID appears. A space becomes %20, not "+", and letters, "-", "_", "." and
    // "~" stay as they are.
    const struct {
        const char* value;
        const char* sent;
    } cases[] = {
        {"1,2,", "1%2C2"},
        {",,1,,2,,", "1%2C%2C2"},
        {",", ""},
        {"", ""},
        {"a&WXID=9", "a%26WXID%3D9"},
        {"\"x\" 'y'%", "%22x%22%20%27y%27%25"},
        {"中", "%D6%D0"}, // GBK
        {"A-_.~z", "A-_.~z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Flag is given as "0," and expected as "0", so the trimming is checked on a field other
        // than No as well.
        const std::optional<std::string> body = BuildExportBody({c.value, "7", "J", "0,"});
        ASSERT_TRUE(body);
        EXPECT_EQ(*body, std::string("No=") + c.sent + "&WXID=7&Class=J&Flag=0" + kTail);
    }
    // A character GBK has no form for is refused, not sent half.
    EXPECT_FALSE(BuildExportBody({"1", "😀", "J", "0"}));
}

// Builds the string byte by byte, so a zero byte is kept; a string made from a plain literal would
// end there.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

TEST(ExportAnswer, TheEncodingIsFoundByMarkAndShape)
{
    const std::string text = "1.\n【题名】肝癌的治疗\n";
    const std::string utf16 = *Platform::FromUtf8(text, "UTF-16LE");
    // Each Latin letter becomes its code followed by a zero byte, "T" giving 54 00, a pattern that
    // shows UTF-16 without a mark.
    const std::string latin16 = *Platform::FromUtf8("Title: liver\n", "UTF-16LE");
    // In the cut-off case E8 82 begins a three-byte UTF-8 character that never ends, yet it is a
    // whole GBK pair, so the ANSI code page is expected. In the stray case 0x80 cannot begin a
    // UTF-8 character and 0xFF cannot end a GBK pair.
    const struct {
        const char* label;
        std::string bytes;
        int encoding;
        bool bom;
    } cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text, kCodePageUtf8, true},
        {"UTF-8 without mark", text, kCodePageUtf8, false},
        {"UTF-16 with mark", "\xFF\xFE" + utf16, kCodePageUtf16, true},
        {"UTF-16 of Latin text without mark", latin16, kCodePageUtf16, false},
        {"GBK", *Platform::FromUtf8(text, "GBK"), kCodePageAnsi, false},
        {"ASCII", "1.\nT\n", kCodePageAnsi, false},
        {"nothing", "", -1, false},
        {"a lead byte cut off at the end", "abc\xE8\x82", kCodePageAnsi, false},
        {"a stray continuation byte, no GBK", Bytes({'a', 0x80, 0xFF}), -1, false},
        {"a mark alone", "\xEF\xBB\xBF", kCodePageUtf8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts as the opposite of the expected value, so a detection that leaves the flag unset
        // fails the check below.
        bool bom = !c.bom;
        EXPECT_EQ(DetectTextEncoding(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), bom),
                  c.encoding);
        EXPECT_EQ(bom, c.bom);
    }
}

TEST(ExportAnswer, EveryEncodingOfOneAnswerDecodesToTheSameTextAndBrokenOnesAreRefused)
{
    const std::string text = "1.\n【题名】肝癌的治疗\n【作者】张三\n";
    const std::string utf16 = *Platform::FromUtf8(text, "UTF-16LE");
    for (const std::string& bytes :
         {text, "\xEF\xBB\xBF" + text, "\xFF\xFE" + utf16, *Platform::FromUtf8(text, "GBK")})
        EXPECT_EQ(DecodeExportAnswer(bytes), text);
    // The text ends at its first NUL, as the answer is read as one string.
    EXPECT_EQ(DecodeExportAnswer(text + std::string(1, '\0') + "rest"), text);

    EXPECT_FALSE(DecodeExportAnswer(""));
    // Without its last byte the text ends in half a UTF-16 unit.
    EXPECT_FALSE(DecodeExportAnswer("\xFF\xFE" + utf16.substr(0, utf16.size() - 1))); // odd length
    // The literal is split because "a" and "b" are hex digits and would otherwise be read as part
    // of the \xBF escape.
    EXPECT_FALSE(DecodeExportAnswer("\xEF\xBB\xBF" "ab\xC0\xAF"));                   // overlong UTF-8
    // 00 D8 is the unit D800 in little-endian order, a high surrogate, and the "a" after it is no
    // low one.
    EXPECT_FALSE(DecodeExportAnswer("\xFF\xFE" + Bytes({0x00, 0xD8, 'a', 0})));       // lone surrogate
    EXPECT_FALSE(DecodeExportAnswer(Bytes({'a', 0x80, 0xFF})));                    // fits nothing
}

} // namespace
} // namespace Perioscan
