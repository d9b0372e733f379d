/*
 * Builds the form post by turning each field into GBK bytes, percent-encoding those and joining
 * the four results before a fixed tail. Outer commas go first, and one field that cannot be
 * converted cancels the whole body.
 */
#include "Perioscan/ExportBody.h"

#include "Platform/TextCodec.h"

#include <cctype>

namespace Perioscan {

namespace {

constexpr std::string_view kFixedTail =
    "&Qw=0&To=&Zt=&Para=3&Type=1&DZSJ=1&UserNature=&UserRight=&UserID=0&UserName=&SysInfo=1&CustomField=";

std::string PercentEncoded(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : bytes) {
        // Keeps GBK's bytes above 0x7F in the range isalnum accepts, where a signed char could be
        // negative.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            // High half first: a comma, 0x2C, gives "%2C".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string_view WithoutOuterCommas(std::string_view value)
{
    // ",,A,B," becomes "A,B", and a value of commas alone becomes empty.
    while (!value.empty() && value.front() == ',')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ',')
        value.remove_suffix(1);
    return value;
}

std::optional<std::string> EncodedField(std::string_view value)
{
    const std::optional<std::string> gbk = Platform::FromUtf8(WithoutOuterCommas(value), "GBK");
    if (!gbk)
        return std::nullopt;
    return PercentEncoded(*gbk);
}

} // namespace

std::optional<std::string> BuildExportBody(const ExportFields& fields)
{
    const std::optional<std::string> no = EncodedField(fields.no);
    const std::optional<std::string> wxid = EncodedField(fields.wxid);
    const std::optional<std::string> classes = EncodedField(fields.classes);
    const std::optional<std::string> flag = EncodedField(fields.flag);
    // An empty field is still a value and passes; only a failed conversion ends here.
    if (!no || !wxid || !classes || !flag)
        return std::nullopt;
    return "No=" + *no + "&WXID=" + *wxid + "&Class=" + *classes + "&Flag=" + *flag + std::string(kFixedTail);
}

} // namespace Perioscan
