// RIS files: the bytes decoded as a file import decodes them, then read.

#include "FolIO/import/RisReader.h"
#include "FolIO/import/TextInput.h"
#include "fuzz/import/ImportFuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FolIO::ImportResult decoding;
    const std::optional<std::string> text = FolIO::DecodeSource(bytes, decoding);
    ImportFuzz::Check(text.has_value() != decoding.Failed(), "decoding fails exactly when it gives no text");
    if (!text)
        return 0;
    ImportFuzz::CheckResult(FolIO::RisReader().ReadText(*text), *text, true);
    return 0;
}
