#pragma once
// What every import filter promises about a read, checked after each fuzz
// input: a failed read holds no records and a successful one holds some;
// every record has a literature type, something besides it, each column
// once and never empty, and values in UTF-8 whenever the text was; every
// line a report names lies inside the text. A broken promise aborts, so
// libFuzzer keeps the input.

#include "FolIO/import/ImportResult.h"
#include "Platform/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ImportFuzz {

[[noreturn]] inline void Broken(const char* what)
{
    std::fprintf(stderr, "import invariant broken: %s\n", what);
    std::abort();
}

inline void Check(bool condition, const char* what)
{
    if (!condition)
        Broken(what);
}

inline std::size_t LineCount(std::string_view text)
{
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
           static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
}

// `text` is what the reader read; `utf8` whether it was valid UTF-8.
inline void CheckResult(const FolIO::ImportResult& result, std::string_view text, bool utf8)
{
    const std::size_t lines = LineCount(text);
    Check(result.Failed() == result.records.empty(), "a read fails exactly when it holds no records");
    for (const FolIO::ImportIssue& warning : result.warnings)
        Check(warning.line <= lines, "a warning names a line inside the text");
    if (result.error)
        Check(result.error->line <= lines, "the error names a line inside the text");
    for (const FolIO::ImportRecord& record : result.records) {
        Check(!record.type.empty(), "every record has a literature type");
        Check(!record.fields.empty() || !record.note.Empty() || !record.attachments.empty(),
              "every record holds more than its type");
        Check(record.line >= 1 && record.line <= lines, "a record begins on a line of the text");
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            const FolIO::ImportField& field = record.fields[i];
            Check(!field.value.empty(), "no field is empty");
            Check(!utf8 || Platform::IsValidUtf8(field.value), "values of a UTF-8 text stay UTF-8");
            for (std::size_t j = 0; j < i; ++j)
                Check(record.fields[j].column != field.column, "each column once per record");
        }
        Check(!utf8 || (Platform::IsValidUtf8(record.note.content) && Platform::IsValidUtf8(record.note.fmtContent)),
              "the note of a UTF-8 text stays UTF-8");
    }
}

} // namespace ImportFuzz
