// A downloaded feed body as a channel job treats it: the trailing zero bytes
// cut, then the reader over the stream. The cut takes every zero at the end
// of the last 32 bytes (of the whole of a shorter body) and nothing else.

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/MemoryStream.h"
#include "SRC/StreamHelper.h"
#include "rss/RssReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CComPtr<CMemoryStream> stream = CMemoryStream::Create(std::vector<std::uint8_t>(data, data + size));
    TrimStreamTrailingNulls(stream);
    const std::vector<std::uint8_t>& kept = stream->Bytes();
    const std::size_t window = std::min<std::size_t>(size, 32);
    std::size_t zeros = 0;
    while (zeros < window && data[size - 1 - zeros] == 0)
        ++zeros;
    if (kept.size() != size - zeros || !std::equal(kept.begin(), kept.end(), data))
        std::abort();
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    CRssReader reader;
    if (!reader.Load(stream) && reader.ErrorText().empty())
        std::abort();
    return 0;
}
