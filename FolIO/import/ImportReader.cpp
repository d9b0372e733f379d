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

ImportResult ImportReader::ReadFile(const std::filesystem::path& path) const
{
    ImportResult result;
    const std::optional<std::string> bytes = ReadSourceFile(path, result);
    if (!bytes)
        return result;
    const std::optional<std::string> text = DecodeSource(*bytes, result);
    if (!text)
        return result;
    ImportResult read = ReadText(*text);
    read.PrependWarnings(result.warnings);
    return read;
}

std::unique_ptr<ImportReader> MakeImportReader(std::string_view filterId)
{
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
    if (is(kDocumentFilterId) || is(kPdfFilterId))
        return std::make_unique<DocumentReader>();
    return nullptr;
}

} // namespace FolIO
