// The feed reader over any bytes, with a server's charset or none: items
// or a reason, within bounds.

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "rss/NodeText.h"
#include "rss/RssReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The server's charset, taken from the input's length so that the
    // bytes stay whole documents.
    static constexpr const char* kCharsets[] = {"", "gb2312", "big5", "koi8-r", "utf-16le", "windows-1255", "utf-8"};
    CRssReader reader;
    const bool ok = reader.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                                     kCharsets[size % std::size(kCharsets)]);
    if (!ok && reader.ErrorText().empty())
        std::abort();
    for (const tagRssItem& item : reader.Items())
        if (item.Title.size() > kMaxNodeTextBytes || item.Link.size() > kMaxNodeTextBytes)
            std::abort();
    return 0;
}
