#include "FolIO/citation/AuthorList.h"

#include <algorithm>
#include <cctype>

namespace FolIO {

namespace {

// Decodes the code point at `pos` and moves past it; a broken sequence
// counts as one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1 || pos + length > text.size()) {
        ++pos;
        return lead;
    }
    char32_t c = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    pos += length;
    return c;
}

bool IsHan(char32_t c)
{
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F);
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        if (end > pos)
            words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

bool IsInitials(std::string_view word)
{
    if (word.empty() || word.size() > 3)
        return false;
    for (const char c : word)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

// "JA" from "John A.", "J.A." or "Jean-Pierre" ("JP").
std::string InitialsOf(std::string_view given)
{
    std::string initials;
    bool atStart = true;
    for (const char c : given) {
        if (c == ' ' || c == '.' || c == '-') {
            atStart = true;
            continue;
        }
        if (atStart && std::isalpha(static_cast<unsigned char>(c)))
            initials += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        atStart = false;
    }
    return initials;
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

} // namespace

std::vector<std::string> SplitAuthors(std::string_view field)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        const std::string_view name = TrimBlanks(field.substr(start, end - start));
        if (!name.empty())
            names.emplace_back(name);
    };
    for (std::size_t pos = 0; pos < field.size();) {
        const char c = field[pos];
        std::size_t width = 0;
        if (c == ';' || c == '\r' || c == '\n')
            width = 1;
        else if (field.substr(pos, 3) == "\xEF\xBC\x9B") // ；
            width = 3;
        if (width == 0) {
            ++pos;
            continue;
        }
        take(pos);
        pos += width;
        start = pos;
    }
    take(field.size());
    return names;
}

bool HasChinese(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();)
        if (IsHan(NextCodePoint(text, pos)))
            return true;
    return false;
}

std::string FormatAuthorName(std::string_view name, NameForm form)
{
    name = TrimBlanks(name);
    if (form == NameForm::AsIs || HasChinese(name))
        return std::string(name);

    std::string_view surname;
    std::string initials;
    if (const std::size_t comma = name.find(','); comma != std::string_view::npos) {
        surname = TrimBlanks(name.substr(0, comma));
        initials = InitialsOf(name.substr(comma + 1));
    } else {
        const auto words = Words(name);
        if (words.size() >= 2 && IsInitials(words.back())) {
            surname = name.substr(0, words.back().data() - name.data());
            surname = TrimBlanks(surname);
            initials = std::string(words.back());
        } else if (words.size() >= 2) {
            surname = words.back();
            initials = InitialsOf(name.substr(0, words.back().data() - name.data()));
        } else {
            surname = name;
        }
    }

    if (form == NameForm::SurnameInitials)
        return initials.empty() ? std::string(surname) : std::string(surname) + ' ' + initials;
    std::string text = Upper(surname);
    for (const char initial : initials) {
        text += ' ';
        text += initial;
    }
    return text;
}

std::string FormatAuthorList(const std::vector<std::string>& names, const AuthorRule& rule, bool chinese)
{
    const bool cut = rule.max > 0 && static_cast<int>(names.size()) > rule.max;
    const std::size_t shown = cut ? static_cast<std::size_t>(std::max(rule.keep, 1)) : names.size();
    const std::string& separator = chinese ? rule.separatorChinese : rule.separator;
    std::string text;
    for (std::size_t i = 0; i < shown && i < names.size(); ++i) {
        if (i > 0)
            text += separator;
        text += FormatAuthorName(names[i], rule.form);
    }
    if (cut)
        text += chinese ? rule.etAlChinese : rule.etAl;
    return text;
}

} // namespace FolIO
