/*
 * Drives the import readers and picks one by filter id. ReadText and ReadFile create the result
 * and pass it to the virtual methods that fill it. The default file path reads and decodes the
 * whole file, then treats it as text, while line formats feed a Run chunk by chunk and end it
 * once.
 */
#include "FolIO/import/ImportReader.h"

#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/DocumentReader.h"
#include "FolIO/import/PeriodicalTextReader.h"
#include "FolIO/import/RalFormat.h"
#include "FolIO/import/RisReader.h"
#include "FolIO/import/TaggedTextReader.h"
#include "FolIO/import/TextInput.h"
#include "Platform/Guid.h"

namespace FolIO {

ImportResult ImportReader::ReadText(std::string_view text) const
{
    ImportResult result;
    ReadTextInto(text, result);
    return result;
}

ImportResult ImportReader::ReadFile(const std::filesystem::path& path) const
{
    ImportResult result;
    ReadFileInto(path, result);
    return result;
}

void ImportReader::ReadFileInto(const std::filesystem::path& path, ImportResult& result) const
{
    const std::optional<std::string> bytes = ReadSourceFile(path, result);
    if (!bytes)
        return;
    const std::optional<std::string> text = DecodeSource(*bytes, result);
    if (text)
        ReadTextInto(*text, result);
}

void LineFormatReader::ReadTextInto(std::string_view text, ImportResult& result) const
{
    const std::unique_ptr<Run> run = Start(result);
    LineReader lines(text);
    run->Feed(lines);
    run->End(lines.Number());
}

void LineFormatReader::ReadFileInto(const std::filesystem::path& path, ImportResult& result) const
{
    std::unique_ptr<Run> run;
    std::size_t lastLine = 0;
    const bool fed = FeedTextSource(path, result, [&](std::string_view chunk) {
        if (!run)
            run = Start(result);
        LineReader lines(chunk, lastLine);
        run->Feed(lines);
        lastLine = lines.Number();
    });
    // When the source is not fed in chunks, the base class reads it whole and comes back through
    // ReadTextInto.
    if (!fed) {
        ImportReader::ReadFileInto(path, result);
        return;
    }
    if (result.Failed())
        return;
    // A source that delivered no chunk still gets a Run, so End is called for empty input too.
    if (!run)
        run = Start(result);
    run->End(lastLine);
}

std::unique_ptr<ImportReader> MakeImportReader(std::string_view filterId)
{
    // Ids are compared as GUID values, so the case of the hex letters does not matter.
    const auto is = [&](std::string_view id) { return SameGuidText(filterId, id); };
    if (is(kRisFilterId))
        return std::make_unique<RisReader>();
    if (is(kRalFilterId))
        return std::make_unique<RalReader>();
    if (is(kWebOfScienceFilterId))
        return std::make_unique<TaggedTextReader>(TaggedTextReader::Format::WebOfScience);
    if (is(kMedlineFilterId))
        return std::make_unique<TaggedTextReader>(TaggedTextReader::Format::Medline);
    if (is(kPeriodicalTextFilterId))
        return std::make_unique<PeriodicalTextReader>();
    if (is(kPeriodicalRecordPageFilterId))
        return std::make_unique<PeriodicalRecordPageReader>();
    // Both ids share a reader because it recognises a PDF by its first bytes.
    if (is(kDocumentFilterId) || is(kPdfFilterId))
        return std::make_unique<DocumentReader>();
    // An id without a reader here, such as a search plug-in's, gives null, which callers must
    // check.
    return nullptr;
}

} // namespace FolIO
