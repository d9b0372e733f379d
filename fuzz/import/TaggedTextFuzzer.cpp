// Tagged text: the same decoded bytes read as MEDLINE and as Web of Science,
// and the filter the general import would choose for them.

#include "FolIO/import/TaggedTextReader.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/importmanage/FilterDetection.h"
#include "fuzz/import/ImportFuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FolIO::ImportResult decoding;
    const std::optional<std::string> text = FolIO::DecodeSource(bytes, decoding);
    if (!text)
        return 0;
    using Format = FolIO::TaggedTextReader::Format;
    ImportFuzz::CheckResult(FolIO::TaggedTextReader(Format::Medline).ReadText(*text), *text, true);
    ImportFuzz::CheckResult(FolIO::TaggedTextReader(Format::WebOfScience).ReadText(*text), *text, true);
    (void)FolIO::FilterIdForText(*text);
    return 0;
}
