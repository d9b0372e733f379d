// The feed date readers over any text, and the writer over what they read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rss/RssDate.h"
#include "rss/RssReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // One fixed zone without daylight saving, so that every local time
    // names one instant and a finding repeats.
    setenv("TZ", "UTC", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FileTime fileTime = -1;
    const bool parsed = ParseRfc822Date(text, &fileTime);
    if (!parsed && !text.empty() && fileTime != 0)
        std::abort();
    SystemTime local;
    if (Rfc822ToLocalTime(text, &local)) {
        const std::string written = FormatRfc822Date(local);
        FileTime again = 0;
        if (!written.empty() && (!ParseRfc822Date(written, &again) || again != fileTime))
            std::abort();
    }
    ParseOtherFeedDate(text);
    CRssReader::ParseFeedDate(text);
    return 0;
}
