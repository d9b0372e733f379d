/*
 * Reads a filter text from left to right with a small cursor class and refuses it at the first
 * word that does not fit. What is left after the fixed words goes to ParseIdList, so the caller
 * gets integers and no part of the text itself.
 */
#include "FolIO/RecordFilter.h"

#include "FolIO/IdList.h"
#include "Platform/ComError.h"

#include <cctype>
#include <string>

namespace FolIO {

namespace {

class FilterReader {
public:
    explicit FilterReader(std::string_view text) : text_(text) {}

    void SkipBlanks()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    // Consumes `word` (ASCII, any letter case) after optional blanks.
    bool Take(std::string_view word)
    {
        SkipBlanks();
        // pos_ does not pass the end, so the subtraction cannot wrap around.
        if (text_.size() - pos_ < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text_[pos_ + i])) != std::tolower(static_cast<unsigned char>(word[i])))
                return false;
        // The position moves past the word on a full match. After a failed one just the blanks are
        // gone, so the caller can try another word there, as with "=" and then "IN".
        pos_ += word.size();
        return true;
    }

    std::string_view Rest() const { return text_.substr(pos_); }
    bool AtEnd()
    {
        SkipBlanks();
        return pos_ == text_.size();
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

[[noreturn]] void RefuseFilter(std::string_view filter)
{
    throw CComError(E_INVALIDARG, "不支持的题录筛选条件：“" + std::string(filter) + "”");
}

} // namespace

std::optional<std::vector<std::int32_t>> ParseRecordFilter(std::string_view filter)
{
    FilterReader reader(filter);
    if (reader.AtEnd())
        return std::nullopt;
    if (!reader.Take("WHERE"))
        RefuseFilter(filter);
    reader.Take("Literature.");
    if (!reader.Take("LIID"))
        RefuseFilter(filter);
    if (reader.Take("=")) {
        const std::string_view value = reader.Rest();
        if (value.find(',') != std::string_view::npos)
            RefuseFilter(filter);
        auto ids = ParseIdList(value);
        if (ids.size() != 1)
            RefuseFilter(filter);
        return ids;
    }
    if (!reader.Take("IN") || !reader.Take("("))
        RefuseFilter(filter);
    std::string_view rest = reader.Rest();
    // Taking the last ')' hands everything before it to ParseIdList; what follows it must be
    // blank.
    const std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos)
        RefuseFilter(filter);
    FilterReader tail(rest.substr(close + 1));
    if (!tail.AtEnd())
        RefuseFilter(filter);
    return ParseIdList(rest.substr(0, close));
}

} // namespace FolIO
