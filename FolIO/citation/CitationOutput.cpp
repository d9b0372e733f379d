#include "FolIO/citation/CitationOutput.h"

#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/MemoryStream.h"
#include "SRC/XMLWrite.h"

namespace FolIO {

namespace {

constexpr std::string_view kCaptionColon = "\xEF\xBC\x9A"; // ：

std::string Escape(std::string_view text)
{
    std::string html;
    html.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

// Escaped, with line breaks as <br/>.
std::string EscapeLines(std::string_view text)
{
    std::string html;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (start > 0)
            html += "<br/>";
        html += Escape(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return html;
}

std::string Joined(const RenderedRecord& record)
{
    std::string text;
    for (const CitationPiece& piece : record.pieces)
        text += piece.text;
    return text;
}

std::string FieldLines(const RenderedRecord& record)
{
    std::string text;
    for (const CitationPiece& piece : record.pieces) {
        if (!text.empty())
            text += "\r\n";
        text += piece.caption;
        text += kCaptionColon;
        text += piece.text;
    }
    return text;
}

} // namespace

std::string ReferencesText(const CitationStyle& style, const std::vector<RenderedRecord>& records, bool numbered)
{
    std::string text;
    int number = 0;
    for (const RenderedRecord& record : records) {
        ++number;
        if (style.kind == StyleKind::Ris) {
            text += Joined(record);
            continue;
        }
        if (number > 1)
            text += style.kind == StyleKind::Fields ? "\r\n\r\n" : "\r\n";
        if (numbered)
            text += style.NumberText(number);
        text += style.kind == StyleKind::Fields ? FieldLines(record) : Joined(record);
    }
    return text;
}

std::string ReferencesHtml(const CitationStyle& style, const std::vector<RenderedRecord>& records, bool numbered,
                           bool page)
{
    std::string html;
    if (page)
        html += "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                "charset=UTF-8\"><title>" +
                Escape(style.name) + "</title></head><body>\n";
    int number = 0;
    for (const RenderedRecord& record : records) {
        ++number;
        if (style.kind == StyleKind::Ris) {
            html += "<pre>" + Escape(Joined(record)) + "</pre>\n";
            continue;
        }
        html += "<p>";
        if (numbered)
            html += Escape(style.NumberText(number));
        for (const CitationPiece& piece : record.pieces) {
            if (style.kind == StyleKind::Fields)
                html += "<b>" + Escape(piece.caption) + "</b>" + std::string(kCaptionColon) + EscapeLines(piece.text) +
                        "<br/>";
            else if (piece.column.empty())
                html += Escape(piece.text);
            else
                html += "<span class=\"" + piece.column + "\">" + Escape(piece.text) + "</span>";
        }
        html += "</p>\n";
    }
    if (page)
        html += "</body></html>\n";
    return html;
}

std::string ReferencesXml(const CitationStyle& style, const std::vector<RenderedRecord>& records, bool numbered)
{
    const CComPtr<CMemoryStream> stream = CMemoryStream::Create();
    CXMLWrite writer;
    CXMLAttrib attributes;
    writer.Create();
    attributes.Create();
    if (!writer.StartDocument(stream.Get(), "UTF-8"))
        throw CComError(E_FAIL, "无法生成导出文档");
    attributes.AddAttribute("FORMAT", FormatGuid(style.id));
    attributes.AddAttribute("NAME", style.name);
    writer.StartElement("EXPORTDATA", &attributes);
    int number = 0;
    for (const RenderedRecord& record : records) {
        ++number;
        attributes.Clear();
        if (record.id)
            attributes.AddAttribute("ID", std::to_string(record.id));
        if (numbered && !style.numbering.empty())
            attributes.AddAttribute("NUMBER", std::to_string(number));
        attributes.AddAttribute("TYPE", record.type);
        attributes.AddAttribute("TYPENAME", record.typeName);
        writer.StartElement("RECORD", &attributes);
        for (const CitationPiece& piece : record.pieces) {
            attributes.Clear();
            if (piece.column.empty()) {
                writer.StartElement("TEXT");
            } else {
                attributes.AddAttribute("ID", piece.column);
                attributes.AddAttribute("NAME", piece.caption);
                writer.StartElement("FIELD", &attributes);
            }
            writer.Characters(piece.text);
            writer.EndElement();
        }
        writer.EndElement();
    }
    writer.EndElement();
    if (!writer.EndDocument())
        throw CComError(E_FAIL, "无法生成导出文档");
    const auto& bytes = stream->Bytes();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace FolIO
