#include "FolIO/citation/CitationRenderer.h"

#include "FolIO/LiteratureFields.h"
#include "FolIO/export/RisWriter.h"
#include "Platform/OleDate.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace FolIO {

namespace {

constexpr std::string_view kStops[] = {".", "?", "!", "\xE3\x80\x82", "\xEF\xBC\x9F", "\xEF\xBC\x81", "\xEF\xBC\x8E"};
constexpr std::string_view kPeriods[] = {".", "\xE3\x80\x82", "\xEF\xBC\x8E"};

bool IsNameList(std::string_view column)
{
    return column == "Author" || column == "AuthorTrans" || column == "Editor" || column == "EditorTrans" ||
           column == "Translator";
}

std::string OneLine(std::string_view value)
{
    std::string line;
    for (const char c : value) {
        if (c == '\r' || c == '\n') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
            continue;
        }
        line += c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string DateText(std::string_view value)
{
    double date = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), date);
    if (error != std::errc() || end != value.data() + value.size())
        return std::string(value);
    return FormatOleDate(date).value_or(std::string(value));
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "2001/12/19", "2001-12-19", "2001.12", "2001/12/19/" (RIS): the year, month
// and day; nullopt for any other text (a season, a month's name, ...).
struct DateParts {
    std::string_view year;
    int month = 0;
    int day = 0;
};

std::optional<DateParts> ParseDate(std::string_view text)
{
    while (!text.empty() && (text.back() == '/' || text.back() == ' '))
        text.remove_suffix(1);
    DateParts date;
    std::size_t pos = 0;
    auto number = [&](std::size_t maxDigits) -> std::optional<std::string_view> {
        const std::size_t start = pos;
        while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        if (pos == start)
            return std::nullopt;
        return text.substr(start, pos - start);
    };
    auto separator = [&] {
        if (pos < text.size() && (text[pos] == '/' || text[pos] == '-' || text[pos] == '.')) {
            ++pos;
            return true;
        }
        return false;
    };
    const auto year = number(4);
    if (!year || year->size() != 4)
        return std::nullopt;
    date.year = *year;
    int* parts[] = {&date.month, &date.day};
    for (int* part : parts) {
        if (pos == text.size())
            break;
        if (!separator())
            return std::nullopt;
        const auto digits = number(2);
        if (!digits)
            return std::nullopt;
        std::from_chars(digits->data(), digits->data() + digits->size(), *part);
    }
    if (pos != text.size() || date.month > 12 || date.day > 31 || (date.month == 0 && date.day != 0))
        return std::nullopt;
    return date;
}

std::string DateForm(std::string_view value, ValueForm form)
{
    const auto date = ParseDate(value);
    if (!date || date->month == 0)
        return date ? std::string(date->year) : std::string(value);
    constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string text(date->year);
    if (form == ValueForm::DateNlm) {
        text += ' ';
        text += kMonths[date->month - 1];
        if (date->day)
            text += ' ' + std::to_string(date->day);
        return text;
    }
    auto two = [](int n) { return (n < 10 ? "-0" : "-") + std::to_string(n); };
    text += two(date->month);
    if (date->day)
        text += two(date->day);
    return text;
}

// The letters before a page's number: "S" of "S49", "e" of "e124".
std::string_view LetterPrefix(std::string_view page)
{
    std::size_t letters = 0;
    while (letters < page.size() && IsAsciiLetter(page[letters]))
        ++letters;
    return page.substr(0, letters);
}

// A range of two numbers, the end written out in full ("349-69" is 349 to
// 369) and then either kept so or with the first page's leading digits
// left out ("1701-15"). The numbers may have the same letters before them,
// a supplement's or an electronic article's pages: the end's letters may
// be left out ("S49-73" is S49 to S73), and the short form leaves them out
// as it does the digits ("S49-73", "e124-30"). Anything else stays as
// stored.
std::string PageForm(std::string_view value, ValueForm form)
{
    const std::size_t dash = value.find('-');
    if (dash == std::string_view::npos)
        return std::string(value);
    const std::string_view letters = LetterPrefix(value.substr(0, dash));
    const std::string_view first = value.substr(letters.size(), dash - letters.size());
    std::string_view end = value.substr(dash + 1);
    if (!letters.empty() && end.starts_with(letters))
        end.remove_prefix(letters.size());
    std::string last(end);
    if (!IsDigits(first) || !IsDigits(last))
        return std::string(value);
    if (last.size() < first.size())
        last = std::string(first.substr(0, first.size() - last.size())) + last;
    // A longer end ("9-12", "S99-S100") repeats no digit of the start.
    if (last.size() == first.size() && last <= first)
        return last == first ? std::string(letters) + std::string(first) + '-' + std::string(letters) + last
                             : std::string(value);
    if (form == ValueForm::PagesShort) {
        std::size_t same = 0;
        while (last.size() == first.size() && same < first.size() && first[same] == last[same])
            ++same;
        last.erase(0, same);
        return std::string(letters) + std::string(first) + '-' + last;
    }
    return std::string(letters) + std::string(first) + '-' + std::string(letters) + last;
}

// "Med. Hypotheses" and "N.Engl.J.Med." become "Med Hypotheses" and
// "N Engl J Med", "Science (New York, N.Y.)" "Science (New York, N Y)"; a
// period between digits ("2.0") stays.
std::string WithoutPeriods(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '.' && i > 0 && IsAsciiLetter(value[i - 1])) {
            if (i + 1 < value.size() && (IsAsciiLetter(value[i + 1]) || (value[i + 1] >= '0' && value[i + 1] <= '9')))
                text += ' ';
            continue;
        }
        text += value[i];
    }
    return text;
}

// "9" becomes "9版" or "9th ed.", "2nd" "2nd ed."; other texts ("2nd ed",
// "第2版", "Revised") stay.
std::string EditionForm(std::string_view value, bool chinese)
{
    std::size_t digits = 0;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9')
        ++digits;
    if (digits == 0)
        return std::string(value);
    const std::string_view number = value.substr(0, digits);
    const std::string_view rest = value.substr(digits);
    if (rest.empty() && chinese)
        return std::string(number) + "\xE7\x89\x88"; // 版
    if (!rest.empty() && rest != "st" && rest != "nd" && rest != "rd" && rest != "th")
        return std::string(value);
    std::string text(number);
    if (rest.empty()) {
        const char last = number.back();
        const bool teen = number.size() > 1 && number[number.size() - 2] == '1';
        text += teen || last < '1' || last > '3' ? "th" : last == '1' ? "st" : last == '2' ? "nd" : "rd";
    } else {
        text += rest;
    }
    return text + " ed.";
}

std::string InForm(std::string value, ValueForm form, bool chinese)
{
    switch (form) {
    case ValueForm::AsStored:
        return value;
    case ValueForm::DateIso:
    case ValueForm::DateNlm:
        return DateForm(value, form);
    case ValueForm::UpdateIso:
        return DateForm(value, ValueForm::DateIso);
    case ValueForm::PagesFull:
    case ValueForm::PagesShort:
        return PageForm(value, form);
    case ValueForm::NoPeriods:
        return WithoutPeriods(value);
    case ValueForm::Edition:
        return EditionForm(value, false);
    case ValueForm::EditionChinese:
        return EditionForm(value, chinese);
    }
    return value;
}

// Appends pieces, dropping a period that would follow the end of a
// sentence ("Why?." or "et al.." become "Why?" and "et al.").
class PieceWriter {
public:
    explicit PieceWriter(std::vector<CitationPiece>& pieces) : pieces_(pieces) {}

    void Text(std::string_view text)
    {
        if (text.empty())
            return;
        if (EndsSentence())
            for (std::string_view period : kPeriods)
                if (text.starts_with(period)) {
                    text.remove_prefix(period.size());
                    break;
                }
        if (text.empty())
            return;
        // A type or kind mark follows a title without the title's own
        // period: "Overview[J]", not "Overview.[J]".
        if ((text.starts_with("[") || text.starts_with(" [")) && !pieces_.empty() && !pieces_.back().column.empty()) {
            std::string& value = pieces_.back().text;
            if (value.ends_with(".") && !value.ends_with(".."))
                value.pop_back();
        }
        if (pieces_.empty() || !pieces_.back().column.empty())
            pieces_.push_back({});
        pieces_.back().text += text;
    }

    void Field(std::string_view column, std::string caption, std::string text)
    {
        pieces_.push_back({std::string(column), std::move(caption), std::move(text)});
    }

    // No blank after the last piece.
    void Finish()
    {
        while (!pieces_.empty() && pieces_.back().column.empty()) {
            std::string& text = pieces_.back().text;
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            if (!text.empty())
                break;
            pieces_.pop_back();
        }
    }

private:
    bool EndsSentence() const
    {
        if (pieces_.empty())
            return false;
        const std::string& text = pieces_.back().text;
        for (std::string_view stop : kStops)
            if (text.ends_with(stop))
                return true;
        return false;
    }

    std::vector<CitationPiece>& pieces_;
};

bool IsDateForm(ValueForm form)
{
    return form == ValueForm::DateIso || form == ValueForm::DateNlm || form == ValueForm::UpdateIso;
}

// True when the text holds a run of exactly four digits, a year.
bool HasYear(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end - i == 4)
            return true;
        i = end == i ? i + 1 : end;
    }
    return false;
}

// The value without the text the format puts around it when the value
// carries that already: an issue stored as "(401)" is not bracketed
// twice. Both marks must be there when the format has both, so that
// "Suppl (2)" still gets its own.
std::string_view WithoutOwnMarks(std::string_view value, std::string_view prefix, std::string_view suffix)
{
    if (prefix.empty() && suffix.empty())
        return value;
    const bool opens = !prefix.empty() && value.starts_with(prefix);
    const bool closes = !suffix.empty() && value.ends_with(suffix);
    if ((!prefix.empty() && !opens) || (!suffix.empty() && !closes) || value.size() < prefix.size() + suffix.size())
        return value;
    return value.substr(prefix.size(), value.size() - prefix.size() - suffix.size());
}

// A field's value as a group writes it; `index` is the field's place in
// the group.
struct GroupValue {
    std::size_t index;
    std::string_view column;
    std::string text;
};

// A web page's date of update (UPDATE_ISO) and the year before it: "出版年
// (更新或修改日期)" as GB/T 7714 writes it, "2020(2020-03-01)". A date
// that is no more than that year is not written again, and a year that
// opens the group is left to the date that shows it, as the standard's
// page without place and publisher has "(2001-12-19)[2002-04-15]".
void MeetUpdateDates(const StyleGroup& group, std::vector<GroupValue>& values)
{
    for (std::size_t n = 1; n < values.size(); ++n) {
        const GroupValue& date = values[n];
        const GroupValue& year = values[n - 1];
        if (group.fields[date.index].form != ValueForm::UpdateIso || year.index + 1 != date.index ||
            year.text.size() != 4 || !IsDigits(year.text) || !date.text.starts_with(year.text))
            continue;
        if (date.text.size() == 4) {
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(n));
            return;
        }
        if (n == 1 && date.text[4] == '-') {
            values.erase(values.begin());
            return;
        }
    }
}

bool IsChineseRecord(const ImportRecord& record)
{
    if (HasChinese(record.Get("Title")))
        return true;
    const auto authors = SplitAuthors(record.Get("Author"));
    return !authors.empty() && HasChinese(authors.front());
}

} // namespace

RenderedRecord CitationRenderer::Render(const ImportRecord& record) const
{
    const GUID type = TryParseGuid(record.type).value_or(GUID_NULL);
    const TypeCaptions& captions = captions_.Of(type);
    RenderedRecord out;
    out.id = record.sourceId;
    out.type = record.type;
    out.typeName = captions.name;
    switch (style_.kind) {
    case StyleKind::Layout:
        RenderLayout(record, captions, out);
        break;
    case StyleKind::Fields:
        RenderFields(record, captions, out);
        break;
    case StyleKind::Ris:
        out.pieces.push_back({{}, {}, WriteRisRecord(record)});
        break;
    }
    return out;
}

void CitationRenderer::RenderLayout(const ImportRecord& record, const TypeCaptions& type, RenderedRecord& out) const
{
    const bool chinese = IsChineseRecord(record);
    const StyleLayout* layout =
        style_.LayoutFor(TryParseGuid(record.type).value_or(GUID_NULL), chinese, record.Get("PubType"));
    if (!layout)
        return;
    PieceWriter writer(out.pieces);
    for (const StyleGroup& group : layout->groups) {
        std::vector<GroupValue> values;
        for (std::size_t i = 0; i < group.fields.size(); ++i) {
            const StyleField& field = group.fields[i];
            for (std::size_t c = 0; c < field.columns.size(); ++c) {
                const std::string& column = field.columns[c];
                std::string value = ValueOf(record, type, column, chinese, true);
                // A date without its year ("Nov 20") never stands for the
                // year a later column gives.
                if (!value.empty() && IsDateForm(field.form) && !HasYear(value) && c + 1 < field.columns.size())
                    continue;
                if (!value.empty()) {
                    value = std::string(WithoutOwnMarks(value, field.prefix, field.suffix));
                    values.push_back({i, column, InForm(std::move(value), field.form, chinese)});
                    break;
                }
            }
        }
        MeetUpdateDates(group, values);
        if (values.empty())
            continue;
        writer.Text(group.prefix);
        for (std::size_t n = 0; n < values.size(); ++n) {
            GroupValue& value = values[n];
            const StyleField& field = group.fields[value.index];
            // The delimiter and the prefix as one text, so that a mark in
            // brackets after a delimiter still meets the value before it.
            std::string before;
            if (n > 0) {
                const bool afterGap = values[n - 1].index + 1 < value.index;
                before = afterGap && !field.loneDelimiter.empty() ? field.loneDelimiter : field.delimiter;
            }
            writer.Text(before + field.prefix);
            const bool nameList = IsNameList(value.column);
            const std::size_t names = nameList ? SplitAuthors(record.Get(value.column)).size() : 0;
            writer.Field(value.column, type.CaptionOf(value.column), std::move(value.text));
            if (value.column == "Editor")
                writer.Text(field.editor.Of(names, chinese));
            if (nameList)
                writer.Text(field.role.Of(names, chinese));
            writer.Text(field.suffix);
        }
        writer.Text(group.suffix);
    }
    writer.Finish();
}

void CitationRenderer::RenderFields(const ImportRecord& record, const TypeCaptions& type, RenderedRecord& out) const
{
    if (type.fields.empty()) {
        for (const ImportField& field : record.fields)
            out.pieces.push_back({std::string(field.column), std::string(field.column), field.value});
        return;
    }
    for (const CaptionedField& field : type.fields) {
        if (!field.show)
            continue;
        std::string value = ValueOf(record, type, field.column, false, false);
        if (!value.empty())
            out.pieces.push_back({field.column, field.caption, std::move(value)});
    }
}

std::string CitationRenderer::ValueOf(const ImportRecord& record, const TypeCaptions& type, std::string_view column,
                                      bool chinese, bool oneLine) const
{
    if (column == "Type")
        return type.name;
    const std::optional<LiteratureField> field = FindField(column);
    if (!field)
        return {};
    if (field->id == kFieldNote)
        return oneLine ? OneLine(record.note.content) : record.note.content;
    if (field->storage == FieldStorage::Attachments) {
        // The first attachment of the field's kind: a web page's address.
        const std::int32_t kind = field->id - kFieldFirstAttachments + kAdjunctFullText;
        for (const ImportAttachment& attachment : record.attachments)
            if (attachment.Kind() == kind && !attachment.link.empty())
                return attachment.link;
        return {};
    }
    const std::string_view value = record.Get(field->column);
    if (value.empty())
        return {};
    if (field->storage == FieldStorage::Date)
        return DateText(value);
    if (IsNameList(field->column))
        return FormatAuthorList(SplitAuthors(value), style_.authors, chinese);
    return oneLine ? OneLine(value) : std::string(value);
}

} // namespace FolIO
