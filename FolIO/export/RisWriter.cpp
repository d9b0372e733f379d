#include "FolIO/export/RisWriter.h"

#include "FolIO/citation/AuthorList.h"
#include "FolIO/import/TypeMap.h"
#include "Platform/Guid.h"

#include <algorithm>
#include <utility>

namespace FolIO {

namespace {

enum class Split {
    None,       // one line; line breaks inside become blanks
    Items,      // one tag per ";"-separated item
    Paragraphs, // one tag per line
};

struct TagOut {
    std::string_view column;
    std::string_view tag;
    Split split = Split::None;
};

// In the order other programs write them. PubYear, PageNum and the
// attachments are written apart (PY, SP/EP, UR/L1/L3/L4).
constexpr TagOut kTags[] = {
    {"Title", "TI"},
    {"TITrans", "TT"},
    {"Author", "AU", Split::Items},
    {"AuthorTrans", "TA", Split::Items},
    {"Editor", "A2", Split::Items},
    {"Translator", "A4", Split::Items},
    {"AuthorAddress", "AD", Split::Items},
    {"Magazine", "T2"},
    {"MagazineAB", "J2"},
    {"PubDate", "DA"},
    {"Vol", "VL"},
    {"Issue", "IS"},
    {"Version", "ET"},
    {"PubPlace", "CY"},
    {"Publisher", "PB"},
    {"ISSN", "SN", Split::Items},
    {"Language", "LA", Split::Items},
    {"Keyword", "KW", Split::Items},
    {"Abstract", "AB", Split::Paragraphs},
    {"DOI", "DO"},
    {"AccessNum", "AN"},
    {"DBName", "DB"},
    {"DBProvider", "DP"},
    {"WorksType", "M3"},
    {"AccessTime", "Y2"},
    {"Label", "LB"},
    {"Custom1", "U1"},
    {"Custom2", "U2"},
    {"Custom3", "U3"},
    {"Custom4", "U4"},
    {"Custom5", "U5"},
};

constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
    {kJournalArticleType, "JOUR"},   {kBookType, "BOOK"},    {kBookChapterType, "CHAP"},
    {kThesisType, "THES"},           {kConferencePaperType, "CONF"}, {kPatentType, "PAT"},
    {kNewspaperArticleType, "NEWS"}, {kWebPageType, "ELEC"},
};

std::string OneRisLine(std::string_view value)
{
    std::string line;
    for (const char c : value) {
        if (c == '\n' && !line.empty() && line.back() == ' ')
            continue;
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return line;
}

std::vector<std::string> Paragraphs(std::string_view value)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find_first_of("\r\n", start), value.size());
        if (end > start)
            lines.emplace_back(value.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void Line(std::string& out, std::string_view tag, std::string_view value)
{
    if (value.empty())
        return;
    out += tag;
    out += "  - ";
    out += value;
    out += "\r\n";
}

void WriteField(std::string& out, const TagOut& tag, std::string_view value)
{
    switch (tag.split) {
    case Split::None:
        Line(out, tag.tag, OneRisLine(value));
        break;
    case Split::Items:
        for (const std::string& item : SplitAuthors(value))
            Line(out, tag.tag, item);
        break;
    case Split::Paragraphs:
        for (const std::string& paragraph : Paragraphs(value))
            Line(out, tag.tag, paragraph);
        break;
    }
}

// "12-15" as SP 12 and EP 15; any other shape whole in SP, which the RIS
// filter reads back as it stands.
void WritePages(std::string& out, std::string_view pages)
{
    const std::size_t dash = pages.find('-');
    if (dash != std::string_view::npos && dash > 0 && dash + 1 < pages.size() &&
        pages.find('-', dash + 1) == std::string_view::npos) {
        Line(out, "SP", pages.substr(0, dash));
        Line(out, "EP", pages.substr(dash + 1));
    } else {
        Line(out, "SP", OneRisLine(pages));
    }
}

std::string_view AttachmentTag(std::int32_t kind)
{
    switch (kind) {
    case kAdjunctFullText:
        return "L1";
    case kAdjunctRelatedFile:
        return "L3";
    case kAdjunctPicture:
        return "L4";
    default:
        return "UR";
    }
}

} // namespace

std::string_view RisTypeOf(std::string_view literatureType)
{
    for (const auto& [type, code] : kTypes)
        if (SameGuidText(type, literatureType))
            return code;
    return "GEN";
}

std::string WriteRisRecord(const ImportRecord& record)
{
    std::string out;
    Line(out, "TY", RisTypeOf(record.type));
    for (const TagOut& tag : kTags)
        WriteField(out, tag, record.Get(tag.column));
    Line(out, "PY", record.Get("PubYear"));
    WritePages(out, record.Get("PageNum"));
    for (const std::string& paragraph : Paragraphs(record.note.content))
        Line(out, "N1", paragraph);
    for (const ImportAttachment& attachment : record.attachments)
        Line(out, AttachmentTag(attachment.Kind()), OneRisLine(attachment.link));
    out += "ER  - \r\n\r\n";
    return out;
}

} // namespace FolIO
