#include "FolIO/export/RisWriter.h"

#include "FolIO/LiteratureFields.h"
#include "FolIO/citation/AuthorList.h"
#include "FolIO/import/AsciiClasses.h"
#include "FolIO/import/RisTags.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/import/TypeMap.h"
#include "Platform/Guid.h"

#include <algorithm>
#include <utility>

namespace FolIO {

namespace {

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

// A column's value as its rule joins it: a list one tag per item, lines
// one tag per line, any other value on one line.
void WriteField(std::string& out, const TagRule& rule, std::string_view value)
{
    switch (rule.join) {
    case Join::List:
        for (const std::string& item : SplitAuthors(value))
            Line(out, rule.tag, item);
        break;
    case Join::Lines:
        for (const std::string& paragraph : Paragraphs(value))
            Line(out, rule.tag, paragraph);
        break;
    default:
        Line(out, rule.tag, OneRisLine(value));
        break;
    }
}

// The first tag of a rule of that target (and attachment kind), empty for
// none.
std::string_view TagOf(const RisTags& tags, Target target, std::int32_t kind = 0)
{
    std::string_view found;
    tags.ForEach([&](const TagRule& rule) {
        if (found.empty() && rule.target == target && (target != Target::Attachment || rule.kind == kind))
            found = rule.tag;
    });
    return found;
}

// "12-15" as SP 12 and EP 15; any other shape whole in SP, which the RIS
// filter reads back as it stands.
void WritePages(std::string& out, const RisTags& tags, std::string_view startTag, std::string_view pages)
{
    const std::size_t dash = pages.find('-');
    if (dash != std::string_view::npos && dash > 0 && dash + 1 < pages.size() &&
        pages.find('-', dash + 1) == std::string_view::npos) {
        Line(out, startTag, pages.substr(0, dash));
        Line(out, TagOf(tags, Target::EndPage), pages.substr(dash + 1));
    } else {
        Line(out, startTag, OneRisLine(pages));
    }
}

// Whether the RIS filter keeps "TAG: value" of this record in the remark:
// a tag of no rule, a known tag of no column, or an alternate of a column
// the record fills. ER would end the record.
bool KeptInRemark(const RisTags& tags, const ImportRecord& record, std::string_view tag)
{
    if (tag == "ER")
        return false;
    const TagRule* rule = tags.Find(tag);
    return !rule || rule->target == Target::Remark ||
           (rule->target == Target::Alternate && !record.Get(rule->column).empty());
}

// The remark line by line: a "TAG: value" the RIS filter kept there goes
// back to its tag, where it came from; any other line (the user's words, a
// link the filter did not take, a second title) whole under the remark's
// own tag, which the filter reads back as it stands.
void WriteRemark(std::string& out, const RisTags& tags, const ImportRecord& record, std::string_view remarkTag,
                 std::string_view remark)
{
    for (const std::string& line : Paragraphs(remark)) {
        const std::string_view text = line;
        const std::string_view value = text.size() > 4 ? text.substr(4) : std::string_view();
        if (text.size() > 4 && IsUpper(text[0]) && IsTagChar(text[1]) && text.substr(2, 2) == ": " &&
            Trim(value) == value && KeptInRemark(tags, record, text.substr(0, 2)))
            Line(out, text.substr(0, 2), value);
        else
            Line(out, remarkTag, line);
    }
}

// A column of the reference: not the record's bookkeeping (its id, type,
// times, read state) nor the formatted twin of a column, whose text goes
// out plain.
bool IsReferenceColumn(std::string_view column)
{
    const auto field = FindField(column);
    if (!field || field->id <= kFieldType || field->id == kFieldNote || field->id >= kFieldFirstAttachments)
        return false;
    std::size_t count = 0;
    const LiteratureField* stored = StoredColumns(&count);
    for (std::size_t i = 0; i < count; ++i)
        if (FormattedCompanion(stored[i].id) == field->id)
            return false;
    return true;
}

} // namespace

std::string_view RisTypeOf(std::string_view literatureType)
{
    for (const auto& [type, code] : kTypes)
        if (SameGuidText(type, literatureType))
            return code;
    return "GEN";
}

std::string WriteRisRecord(const ImportRecord& record, std::vector<std::string_view>* leftOut)
{
    const RisTags tags = RisTags::Of(record.type);
    std::string out;
    Line(out, "TY", RisTypeOf(record.type));
    std::vector<std::string_view> written;
    bool noteWritten = false;
    bool attachmentsWritten = false;
    tags.ForEach([&](const TagRule& rule) {
        switch (rule.target) {
        case Target::Field:
        case Target::Year:
        case Target::StartPage:
        case Target::Doi: {
            if (std::ranges::find(written, rule.column) != written.end())
                return;
            written.push_back(rule.column);
            const std::string_view value = record.Get(rule.column);
            if (rule.target == Target::StartPage)
                WritePages(out, tags, rule.tag, value);
            else if (rule.tag == kRisRemarkTag)
                WriteRemark(out, tags, record, rule.tag, value);
            else
                WriteField(out, rule, value);
            break;
        }
        case Target::Note:
            if (!std::exchange(noteWritten, true))
                WriteField(out, rule, record.note.content);
            break;
        case Target::Attachment:
            // In the record's order, each under the first tag of its kind.
            if (!std::exchange(attachmentsWritten, true))
                for (const ImportAttachment& attachment : record.attachments) {
                    std::string_view tag = TagOf(tags, Target::Attachment, attachment.Kind());
                    if (tag.empty())
                        tag = TagOf(tags, Target::Attachment, kAdjunctLink);
                    Line(out, tag, OneRisLine(attachment.link));
                }
            break;
        default:
            break;
        }
    });
    if (leftOut)
        for (const ImportField& field : record.fields)
            if (!field.value.empty() && std::ranges::find(written, field.column) == written.end() &&
                IsReferenceColumn(field.column))
                leftOut->push_back(field.column);
    out += "ER  - \r\n\r\n";
    return out;
}

} // namespace FolIO
