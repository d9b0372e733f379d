// RIS files: the bytes decoded as a file import decodes them, then read;
// each record read is written as the RIS export writes it and read again.

#include "FolIO/export/RisWriter.h"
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
    const FolIO::ImportResult result = FolIO::RisReader().ReadText(*text);
    ImportFuzz::CheckResult(result, *text, true);
    for (const FolIO::ImportRecord& record : result.records) {
        const std::string written = FolIO::WriteRisRecord(record);
        const FolIO::ImportResult again = FolIO::RisReader().ReadText(written);
        ImportFuzz::CheckResult(again, written, true);
        ImportFuzz::Check(again.records.size() == 1, "a record written reads back as one record");
        ImportFuzz::Check(again.records[0].type == record.type, "a record written keeps its literature type");
        ImportFuzz::Check(again.records[0].Get("Title") == record.Get("Title"), "a record written keeps its title");
    }
    return 0;
}
