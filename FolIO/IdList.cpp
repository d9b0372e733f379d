#include "FolIO/IdList.h"

#include "Platform/ComError.h"

#include <charconv>
#include <limits>

namespace FolIO {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void RefuseList(std::string_view text)
{
    throw CComError(E_INVALIDARG, "编号列表无效：“" + std::string(text) + "”");
}

} // namespace

std::vector<std::int32_t> ParseIdList(std::string_view text)
{
    std::vector<std::int32_t> ids;
    std::string_view rest = Trim(text);
    if (rest.empty())
        return ids;
    if (rest.back() == ',')
        rest = Trim(rest.substr(0, rest.size() - 1));
    if (rest.empty())
        RefuseList(text);
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = Trim(rest.substr(0, comma));
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || value <= 0
            || value > std::numeric_limits<std::int32_t>::max())
            RefuseList(text);
        ids.push_back(static_cast<std::int32_t>(value));
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
    return ids;
}

std::string JoinIds(const std::vector<std::int32_t>& ids)
{
    std::string text;
    for (const std::int32_t id : ids) {
        if (!text.empty())
            text += ',';
        text += std::to_string(id);
    }
    return text;
}

std::string Placeholders(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ",?";
    return text;
}

} // namespace FolIO
