#include "FolIO/import/PartJoiner.h"

namespace FolIO {

namespace {

// The code point that ends or begins a UTF-8 text, 0 for an empty text.
char32_t LastCodePoint(std::string_view text)
{
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return 0;
    --start;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + start);
    const std::size_t length = text.size() - start;
    if (p[0] < 0x80 || length < 2)
        return p[0];
    if (p[0] < 0xE0)
        return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    if (p[0] < 0xF0 && length >= 3)
        return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return 0x10000;
}

char32_t FirstCodePoint(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (p[0] < 0x80 || text.size() < 2)
        return p[0];
    if (p[0] < 0xE0)
        return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    if (p[0] < 0xF0 && text.size() >= 3)
        return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return 0x10000;
}

// Chinese and Japanese text is written without blanks between words, so a
// line wrapped inside it joins without one.
bool IsCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool HasPart(std::string_view text, std::string_view part, std::string_view separator)
{
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        if (text.substr(0, end) == part)
            return true;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + separator.size());
    }
    return false;
}

std::string_view SeparatorOf(Join join) { return join == Join::List ? std::string_view(";") : std::string_view("\r\n"); }

// Appends `value` after the separator of the join (a blank or none for
// Words and First), without looking for it in the text.
void Append(std::string& text, std::string_view value, Join join)
{
    if (text.empty()) {
        text.assign(value);
        return;
    }
    if (join == Join::List || join == Join::Lines)
        text += SeparatorOf(join);
    else if (!IsCjk(LastCodePoint(text)) && !IsCjk(FirstCodePoint(value)))
        text += ' ';
    text += value;
}

} // namespace

bool JoinInto(std::string& text, std::string_view value, Join join)
{
    if (value.empty())
        return true;
    if (!text.empty() && (join == Join::List || join == Join::Lines) && HasPart(text, value, SeparatorOf(join)))
        return false;
    Append(text, value, join);
    return true;
}

bool PartJoiner::Add(std::string& text, std::string_view value, Join join)
{
    if (value.empty())
        return true;
    if (join != Join::List && join != Join::Lines) {
        Append(text, value, join);
        return true;
    }
    if (text.size() < scanned_) {
        parts_.clear();
        scanned_ = 0;
    }
    // A short text (a record's few authors or keywords) is read through:
    // cheaper than keeping its parts, which pays only for long ones.
    if (scanned_ == 0 && text.size() <= kReadThrough) {
        if (!text.empty() && HasPart(text, value, SeparatorOf(join)))
            return false;
        Append(text, value, join);
        return true;
    }
    // Parts that ended since the last join; the last part of the text may
    // still grow (a Words join), so it is compared as it stands.
    const std::string_view separator = SeparatorOf(join);
    for (std::size_t end; (end = text.find(separator, scanned_)) != std::string::npos;) {
        parts_.emplace(std::string_view(text).substr(scanned_, end - scanned_));
        scanned_ = end + separator.size();
    }
    if (!text.empty() && (parts_.contains(value) || std::string_view(text).substr(scanned_) == value))
        return false;
    Append(text, value, join);
    return true;
}

} // namespace FolIO
