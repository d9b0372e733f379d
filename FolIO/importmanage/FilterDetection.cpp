#include "FolIO/importmanage/FilterDetection.h"

#include "FolIO/import/AsciiClasses.h"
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

// The tagged lines that decide between MEDLINE and Web of Science.
constexpr int kTaggedLinesWeighed = 10;

// "TY  - JOUR", also with one blank before the dash as Chinese sites write.
bool IsRisStart(std::string_view line)
{
    return line.starts_with("TY  - ") || line.starts_with("TY - ") || line == "TY  -" || line == "TY -";
}

// MEDLINE's shape: a tag padded to four characters, then "- " ("PMID- ",
// "FAU - ", "PT  - "); 0 for another line, else the tag's length. A tag of
// two characters is RIS's shape as well.
std::size_t MedlineTagLength(std::string_view line)
{
    if (line.size() < 5 || line[0] < 'A' || line[0] > 'Z' || line[4] != '-' || (line.size() > 5 && line[5] != ' '))
        return 0;
    std::size_t length = 1;
    while (length < 4 && IsTagChar(line[length]))
        ++length;
    for (std::size_t i = length; i < 4; ++i)
        if (line[i] != ' ')
            return 0;
    return length;
}

// Web of Science's shape: a two-character tag, one blank, the value
// ("PT J", "AU Smith, J", "FN Clarivate Analytics Web of Science").
bool IsWebOfScienceLine(std::string_view line)
{
    return line.size() >= 4 && line[0] >= 'A' && line[0] <= 'Z' && IsTagChar(line[1]) && line[2] == ' ' &&
           line[3] != ' ' && line[3] != '-';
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
    // Tagged lines of each shape among the first ones: MEDLINE's own (tags
    // of three or four characters), two-character tags padded as MEDLINE
    // and RIS pad them, and Web of Science's.
    int medline = 0;
    int padded = 0;
    int webOfScience = 0;
    while (lines.Number() < kLinesLooked && medline + padded + webOfScience < kTaggedLinesWeighed &&
           lines.Next(&line)) {
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        if (trimmed.starts_with("<"))
            return text.find("<RAL") != std::string_view::npos ? kRalFilterId : std::string_view();
        if (IsRisStart(line))
            return kRisFilterId;
        if (line.starts_with("PMID-"))
            return kMedlineFilterId;
        if (trimmed.starts_with("【"))
            return kPeriodicalTextFilterId;
        if (const std::size_t tag = MedlineTagLength(line))
            ++(tag > 2 ? medline : padded);
        else if (IsWebOfScienceLine(line))
            ++webOfScience;
    }
    if (webOfScience > medline + padded)
        return kWebOfScienceFilterId;
    if (medline > 0)
        return kMedlineFilterId;
    // Only two-character tags in "XY  - " lines: RIS without its "TY" line,
    // which the RIS filter names as the fault.
    if (padded > 0)
        return kRisFilterId;
    return {};
}

} // namespace FolIO
