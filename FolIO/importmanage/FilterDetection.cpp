#include "FolIO/importmanage/FilterDetection.h"

#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/TextInput.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace FolIO {

namespace {

// Text before the first record (an export's header, blank lines, a
// database's notice) rarely runs longer; past it nothing is guessed.
constexpr std::size_t kLinesLooked = 100;

struct ExtensionFilter {
    std::string_view extension;
    std::string_view filterId;
};

constexpr ExtensionFilter kExtensions[] = {
    {".ris", kRisFilterId},       {".ral", kRalFilterId},       {".nbib", kMedlineFilterId},
    {".pdf", kPdfFilterId},       {".doc", kDocumentFilterId},  {".docx", kDocumentFilterId},
    {".rtf", kDocumentFilterId},  {".wps", kDocumentFilterId},  {".caj", kDocumentFilterId},
    {".ppt", kDocumentFilterId},  {".pptx", kDocumentFilterId}, {".xls", kDocumentFilterId},
    {".xlsx", kDocumentFilterId},
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "TY  - JOUR", also with one blank before the dash as Chinese sites write.
bool IsRisStart(std::string_view line)
{
    return line.starts_with("TY  - ") || line.starts_with("TY - ") || line == "TY  -" || line == "TY -";
}

} // namespace

std::string_view FilterIdForExtension(const std::filesystem::path& file)
{
    const std::string extension = Lower(file.extension().string());
    for (const ExtensionFilter& entry : kExtensions)
        if (entry.extension == extension)
            return entry.filterId;
    return {};
}

std::string_view FilterIdForText(std::string_view text)
{
    LineReader lines(text);
    std::string_view line;
    while (lines.Number() < kLinesLooked && lines.Next(&line)) {
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        if (trimmed.starts_with("<"))
            return text.find("<RAL") != std::string_view::npos ? kRalFilterId : std::string_view();
        if (IsRisStart(line))
            return kRisFilterId;
        if (line.starts_with("PMID-"))
            return kMedlineFilterId;
        if (line.starts_with("FN ") || line.starts_with("PT "))
            return kWebOfScienceFilterId;
        if (trimmed.starts_with("【"))
            return kPeriodicalTextFilterId;
    }
    return {};
}

} // namespace FolIO
