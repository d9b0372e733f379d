#include "SRC/XmlFault.h"

#include <cctype>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "SRC/TraceLog.h"
#include "SRC/XmlHelper.h"

XmlFirstError::XmlFirstError() : previousContext_(xmlStructuredErrorContext), previous_(xmlStructuredError)
{
    xmlSetStructuredErrorFunc(this, &XmlFirstError::Note);
}

XmlFirstError::~XmlFirstError()
{
    xmlSetStructuredErrorFunc(previousContext_, previous_);
}

namespace {

// Whether the parser's document input was used up when it reported the
// error. Inside an entity's text the error is not at the document's end.
bool InputUsedUp(const xmlError& error)
{
    if (error.domain != XML_FROM_PARSER || !error.ctxt)
        return false;
    const auto* ctxt = static_cast<const xmlParserCtxt*>(error.ctxt);
    const xmlParserInput* input = ctxt->input;
    if (ctxt->inputNr != 1 || !input || !input->cur || input->cur < input->end)
        return false;
    // Bytes of another encoding are converted as the parser goes.
    return !input->buf || !input->buf->raw || xmlBufUse(input->buf->raw) == 0;
}

} // namespace

void XmlFirstError::Note(void* self, struct _xmlError* error)
{
    auto* kept = static_cast<XmlFirstError*>(self);
    if (kept->fault_ || !error || error->level < XML_ERR_ERROR)
        return;
    XmlFault fault{error->code, error->line, error->message ? error->message : "", InputUsedUp(*error)};
    while (!fault.message.empty() && (fault.message.back() == '\n' || fault.message.back() == ' '))
        fault.message.pop_back();
    kept->fault_ = std::move(fault);
}

std::string XmlFaultText(const std::string& what, const std::optional<XmlFault>& fault)
{
    if (!fault || fault->code == XML_ERR_OK)
        return what + "不是格式正确的XML文档";
    TRACE_LOG(TraceLevel::Warning, "XML parser: line %d, code %d: %s", fault->line, fault->code,
              fault->message.c_str());
    const std::string line = "第" + std::to_string(fault->line) + "行";
    // The input ended inside an element, or inside a tag, a reference or a
    // comment: a reply cut short, or a web page that was never one document.
    // An end tag that closes the wrong element is that fault even as the
    // last thing read; a document of no element at all holds none to cut.
    const bool cutInMarkup =
        fault->atEnd && fault->code != XML_ERR_TAG_NAME_MISMATCH && fault->code != XML_ERR_DOCUMENT_EMPTY;
    if (fault->code == XML_ERR_TAG_NOT_FINISHED || fault->message.starts_with("Premature end") || cutInMarkup)
        return what + "的内容不完整，在" + line + "中断";
    switch (fault->code) {
    case XML_ERR_INVALID_ENCODING:
        return what + "的内容不是它声明的字符集的文本（" + line + "）";
    case XML_ERR_INVALID_CHAR:
        // The parser names bytes that are no text of the charset thus.
        if (fault->message.find("not proper UTF-8") != std::string::npos ||
            fault->message.find("encoding") != std::string::npos)
            return what + "的内容不是它声明的字符集的文本（" + line + "）";
        break;
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
        return what + "声明的字符集这里不支持";
    default:
        break;
    }
    return what + "不是格式正确的XML文档（" + line + "）";
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The reply's text after a byte-order mark, blanks, an XML declaration and
// comments: where a web page shows itself by its first markup.
std::string_view FirstMarkup(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    for (;;) {
        while (!text.empty() && IsSpace(text.front()))
            text.remove_prefix(1);
        std::string_view end;
        if (text.starts_with("<?"))
            end = "?>";
        else if (text.starts_with("<!--"))
            end = "-->";
        else
            return text;
        const std::size_t at = text.find(end);
        if (at == std::string_view::npos)
            return {};
        text.remove_prefix(at + end.size());
    }
}

bool LooksLikeWebPage(std::string_view reply)
{
    const std::string_view first = FirstMarkup(reply);
    return StartsWithNoCase(first, "<!doctype html") || StartsWithNoCase(first, "<html");
}

} // namespace

std::optional<std::string> ReplyDocumentFault(std::string_view reply, std::string_view root, const std::string& what)
{
    if (reply.find_first_not_of(" \t\r\n\f") == std::string_view::npos)
        return "服务器返回的内容为空，不是" + what;
    const std::string webPage = "服务器返回的是网页，不是" + what;
    const XmlFirstError first;
    const XmlDocPtr document = ReadXmlText(reply);
    if (!document)
        return LooksLikeWebPage(reply) ? webPage : XmlFaultText("服务器返回的" + what, first.Fault());
    const xmlNode* element = xmlDocGetRootElement(document.get());
    const std::string name = element && element->name ? reinterpret_cast<const char*>(element->name) : "";
    if (name == root)
        return std::nullopt;
    if (StartsWithNoCase(name, "html") && name.size() == 4)
        return webPage;
    TRACE_LOG(TraceLevel::Warning, "reply root <%s> where <%.*s> was asked for", name.c_str(),
              static_cast<int>(root.size()), root.data());
    return "服务器返回的不是" + what;
}
