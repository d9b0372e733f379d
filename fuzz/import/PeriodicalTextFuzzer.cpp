// The periodical plug-in's export text, handed over as UTF-8.

#include "FolIO/import/PeriodicalTextReader.h"
#include "fuzz/import/ImportFuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ImportFuzz::CheckResult(FolIO::PeriodicalTextReader().ReadText(text), text, Platform::IsValidUtf8(text));
    return 0;
}
