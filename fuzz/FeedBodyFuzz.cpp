// A downloaded feed body as a channel job treats it: the trailing zero bytes
// cut, then the reader over the stream. The cut takes at most 32 bytes and
// only zeros.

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
    if (kept.size() > size || (size >= 32 && size - kept.size() > 32) || (size < 32 && kept.size() != size))
        std::abort();
    for (std::size_t i = kept.size(); i < size; ++i)
        if (data[i] != 0)
            std::abort();
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    CRssReader reader;
    if (!reader.Load(stream) && reader.ErrorText().empty())
        std::abort();
    return 0;
}
