#include "FolIO/citation/CitationRenderer.h"

#include "FolIO/LiteratureFields.h"
#include "FolIO/export/RisWriter.h"
#include "Platform/OleDate.h"

#include <charconv>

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
    const StyleLayout* layout = style_.LayoutFor(TryParseGuid(record.type).value_or(GUID_NULL), chinese);
    if (!layout)
        return;
    PieceWriter writer(out.pieces);
    for (const StyleGroup& group : layout->groups) {
        std::vector<std::pair<const StyleField*, std::pair<std::string_view, std::string>>> values;
        for (const StyleField& field : group.fields)
            for (const std::string& column : field.columns) {
                std::string value = ValueOf(record, type, column, chinese, true);
                if (!value.empty()) {
                    values.push_back({&field, {column, std::move(value)}});
                    break;
                }
            }
        if (values.empty())
            continue;
        writer.Text(group.prefix);
        bool first = true;
        for (auto& [field, value] : values) {
            if (!first)
                writer.Text(field->delimiter);
            first = false;
            writer.Text(field->prefix);
            writer.Field(value.first, type.CaptionOf(value.first), std::move(value.second));
            writer.Text(field->suffix);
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
