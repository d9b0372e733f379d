#include "rss/RssReader.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <utility>

#include <libxml/xmlerror.h>

#include "Platform/OleDate.h"
#include "Platform/TextCodec.h"
#include "SRC/ErrorManager.h"
#include "SRC/XmlDeclaration.h"
#include "SRC/XmlHelper.h"
#include "rss/NodeText.h"
#include "rss/RssDate.h"
#include "SRC/XmlFault.h"

namespace {

constexpr const char* kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr const char* kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
// Every version of the PRISM vocabulary lives below this address.
constexpr std::string_view kPrismNamespacePrefix = "http://prismstandard.org/namespaces/";

const char* NamespaceOf(xmlNodePtr node)
{
    return node->ns && node->ns->href ? reinterpret_cast<const char*>(node->ns->href) : nullptr;
}

bool SameNamespace(const char* a, const char* b)
{
    return a == b || (a && b && std::strcmp(a, b) == 0);
}

bool IsNamed(xmlNodePtr node, const char* localName)
{
    return node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

// The first child element of that local name in that namespace (null: no
// namespace).
xmlNodePtr FindChild(xmlNodePtr parent, const char* localName, const char* ns)
{
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next)
        if (IsNamed(child, localName) && SameNamespace(NamespaceOf(child), ns))
            return child;
    return nullptr;
}

// A child of a vocabulary the feed names by prefix. A document that uses
// the prefix without declaring it keeps the prefixed name as it stands.
xmlNodePtr FindPrefixedChild(xmlNodePtr parent, const char* localName, std::string_view nsPrefix,
                             const char* usualQName)
{
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const char* ns = NamespaceOf(child);
        if (ns && IsNamed(child, localName) && std::string_view(ns).starts_with(nsPrefix))
            return child;
        if (!ns && IsNamed(child, usualQName))
            return child;
    }
    return nullptr;
}

std::string ChildText(xmlNodePtr parent, const char* localName, const char* ns)
{
    xmlNodePtr child = FindChild(parent, localName, ns);
    return child ? ToCrLf(CollectNodeText(child)) : std::string();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string ParserErrorText(const XmlFirstError& first)
{
    return XmlFaultText("订阅源", first.Fault());
}

// A well-formed document that declares entities is refused by the parser
// without an error of its own.
std::string EntityOrParserErrorText(std::string_view bytes, const XmlFirstError& first)
{
    if (!first.Fault() && bytes.find("<!ENTITY") != std::string_view::npos)
        return "订阅源声明了实体（<!ENTITY>），这里不读取声明实体的文档";
    return ParserErrorText(first);
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the text at `pos` (just after a "&") completes a reference:
// a name, "#digits" or "#xhex", then ";".
bool IsReference(std::string_view text, std::size_t pos)
{
    std::size_t i = pos;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        const std::size_t start = i;
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                   (hex && std::isxdigit(static_cast<unsigned char>(text[i])))))
            ++i;
        return i > start && i < text.size() && text[i] == ';';
    }
    const std::size_t start = i;
    while (i < text.size() && IsNameChar(text[i]))
        ++i;
    return i > start && i < text.size() && text[i] == ';';
}

bool IsForbiddenControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
}

// Feeds written by hand or by careless generators carry control characters
// and bare "&" (in addresses above all), which make the whole document
// ill-formed. A copy without the control characters and with each bare "&"
// written as "&amp;" (outside CDATA sections, comments and processing
// instructions) is tried once. Only for encodings that never use bytes
// below 0x20 inside a character, which a document without NUL bytes is.
std::optional<std::string> RepairFeedText(std::string_view bytes)
{
    if (bytes.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string repaired;
    repaired.reserve(bytes.size() + 64);
    bool changed = false;
    std::size_t i = 0;
    const auto copyThrough = [&](std::string_view end) {
        const std::size_t stop = bytes.find(end, i);
        const std::size_t next = stop == std::string_view::npos ? bytes.size() : stop + end.size();
        for (; i < next; ++i) {
            if (IsForbiddenControl(bytes[i]))
                changed = true;
            else
                repaired += bytes[i];
        }
    };
    while (i < bytes.size()) {
        const std::string_view rest = bytes.substr(i);
        if (rest.starts_with("<![CDATA[")) {
            copyThrough("]]>");
        } else if (rest.starts_with("<!--")) {
            copyThrough("-->");
        } else if (rest.starts_with("<?")) {
            copyThrough("?>");
        } else if (IsForbiddenControl(bytes[i])) {
            changed = true;
            ++i;
        } else if (bytes[i] == '&' && !IsReference(bytes, i + 1)) {
            repaired += "&amp;";
            changed = true;
            ++i;
        } else {
            repaired += bytes[i++];
        }
    }
    if (!changed)
        return std::nullopt;
    return repaired;
}

// What names a document's encoding itself: a byte-order mark, or an
// encoding in the XML declaration at its start. Either wins over the
// server's charset.
bool NamesItsOwnEncoding(std::string_view bytes)
{
    static constexpr std::string_view kMarks[] = {"\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE",
                                                  std::string_view("\0\0\xFE\xFF", 4)};
    for (const std::string_view mark : kMarks)
        if (bytes.starts_with(mark))
            return true;
    if (!bytes.starts_with("<?xml"))
        return false;
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    return declaration.find("encoding") != std::string_view::npos;
}

// Whether the parser reads the document as UTF-8: a UTF-8 byte-order mark,
// a declaration that names UTF-8, or no name for its encoding at all.
bool ReadsAsUtf8(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF") || !NamesItsOwnEncoding(bytes))
        return true;
    const std::string declared = DeclaredEncoding(bytes);
    return !declared.empty() && IsUtf8Name(declared);
}

bool IsUtf32(std::string_view bytes)
{
    return bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
           bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4));
}

// Servers that say GB2312 mostly send GBK; GB18030 reads both.
std::string IconvName(std::string_view charset)
{
    std::string name;
    for (const char c : charset)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "gb2312" || name == "gbk" || name == "x-gbk" || name == "cp936")
        return "GB18030";
    return name;
}

std::string QualifiedName(xmlNodePtr node)
{
    std::string name;
    if (node->ns && node->ns->prefix)
        name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":";
    return name + reinterpret_cast<const char*>(node->name);
}

} // namespace

bool CRssReader::Fail(std::string text)
{
    error_ = std::move(text);
    SetLastErrorText("%s", error_.c_str());
    return false;
}

bool CRssReader::Load(IStream* stream, std::string_view charset)
{
    if (!stream)
        return Fail("订阅源内容为空");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ULONG read = 0;
        if (FAILED(stream->Read(buffer, sizeof buffer, &read)))
            return Fail("无法读取订阅源内容");
        if (read == 0)
            break;
        if (bytes.size() + read > kMaxFeedBytes)
            return Fail("订阅源超过" + std::to_string(kMaxFeedBytes) + "字节，不予读取");
        bytes.append(buffer, read);
    }
    return LoadBytes(bytes, charset);
}

bool CRssReader::LoadBytes(std::string_view bytes, std::string_view charset)
{
    channel_ = {};
    items_.clear();
    untitledItems_ = 0;
    error_.clear();
    if (bytes.size() > kMaxFeedBytes)
        return Fail("订阅源超过" + std::to_string(kMaxFeedBytes) + "字节，不予读取");
    if (bytes.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string_view::npos)
        return Fail("订阅源内容为空");
    if (IsUtf32(bytes))
        return Fail("订阅源使用UTF-32编码，这里不支持该编码");
    std::string converted;
    if (!charset.empty() && !NamesItsOwnEncoding(bytes)) {
        const std::string name = IconvName(charset);
        if (name != "utf-8" && name != "utf8") {
            auto text = Platform::ToUtf8(bytes, name.c_str());
            if (!text)
                return Fail("订阅源不是服务器所称的字符集“" + std::string(charset) + "”的文本，或这里不支持该字符集");
            converted = std::move(*text);
            bytes = converted;
        }
    }

    // A reply cut inside a character ends in the first bytes of its UTF-8
    // form: the parser would tell those as a fault of their own, not as the
    // cut it meets once they are gone.
    if (ReadsAsUtf8(bytes))
        bytes.remove_suffix(Platform::CutUtf8Tail(bytes));
    // Without a name for its encoding the document is read as UTF-8: bytes
    // of another one (KOI8-R, GBK) are no text the parser can name.
    if (!NamesItsOwnEncoding(bytes) && !Platform::IsValidUtf8(bytes))
        return Fail("订阅源没有声明字符集，它的内容也不是UTF-8文本，无法读取");

    std::optional<XmlFirstError> first(std::in_place);
    XmlDocPtr document = ReadXmlText(bytes);
    if (!document) {
        const std::string strictError = EntityOrParserErrorText(bytes, *first);
        first.reset();
        if (const auto repaired = RepairFeedText(bytes))
            document = ReadXmlText(*repaired);
        if (!document)
            return Fail(strictError);
    }
    xmlNodePtr root = xmlDocGetRootElement(document.get());
    if (!root)
        return Fail("订阅源内容为空");

    const double readTime = OleDateNow();
    xmlNodePtr channel = nullptr;
    bool rdf = false;
    if (IsNamed(root, "rss")) {
        channel = FindChild(root, "channel", NamespaceOf(root));
    } else if (IsNamed(root, "RDF") && SameNamespace(NamespaceOf(root), kRdfNamespace)) {
        rdf = true;
        // RSS 1.0 and the versions of RSS 0.90 each name their own
        // vocabulary; the channel's namespace is the feed's.
        for (xmlNodePtr node = root->children; node && !channel; node = node->next)
            if (IsNamed(node, "channel"))
                channel = node;
    } else if (IsNamed(root, "feed")) {
        return Fail("订阅源是Atom格式，这里只读取RSS格式（0.9x、1.0、2.0）的订阅源");
    } else {
        return Fail("订阅源的根元素“" + QualifiedName(root) + "”不是RSS格式（rss或rdf:RDF）");
    }
    if (!channel)
        return Fail("订阅源中没有channel元素");

    // The feed's own elements are in the channel's vocabulary: no namespace
    // in RSS 2.0, the RSS 1.0 or 0.90 namespace in the RDF form.
    const char* ns = NamespaceOf(channel);
    channel_.title = ChildText(channel, "title", ns);
    channel_.link = ChildText(channel, "link", ns);
    channel_.description = ChildText(channel, "description", ns);
    channel_.language = ChildText(channel, "language", ns);
    channel_.copyright = ChildText(channel, "copyright", ns);
    channel_.managingEditor = ChildText(channel, "managingEditor", ns);
    channel_.webMaster = ChildText(channel, "webMaster", ns);
    channel_.pubDate = ParseFeedDate(ChildText(channel, "pubDate", ns));
    channel_.lastBuildDate = ParseFeedDate(ChildText(channel, "lastBuildDate", ns));
    channel_.generator = ChildText(channel, "generator", ns);
    channel_.docs = ChildText(channel, "docs", ns);
    channel_.ttl = GetNodeInt(FindChild(channel, "ttl", ns), "", 0);

    xmlNodePtr itemParent = rdf ? root : channel;
    for (xmlNodePtr node = itemParent->children; node; node = node->next) {
        if (!IsNamed(node, "item") || !SameNamespace(NamespaceOf(node), ns))
            continue;
        tagRssItem item;
        item.Title = Trim(ChildText(node, "title", ns));
        if (item.Title.empty()) {
            ++untitledItems_;
            continue;
        }
        item.Title = RemoveMarkup(item.Title);
        item.Link = Trim(ChildText(node, "link", ns));
        item.Guid = Trim(ChildText(node, "guid", ns));
        item.Description = ChildText(node, "description", ns);
        item.Author = ChildText(node, "author", ns);
        item.Comments = ChildText(node, "comments", ns);

        std::string date = ChildText(node, "pubDate", ns);
        if (date.empty())
            if (xmlNodePtr dc = FindPrefixedChild(node, "date", kDublinCoreNamespace, "dc:date"))
                date = ToCrLf(CollectNodeText(dc));
        if (date.empty())
            if (xmlNodePtr prism = FindPrefixedChild(node, "publicationDate", kPrismNamespacePrefix,
                                                     "prism:publicationDate"))
                date = ToCrLf(CollectNodeText(prism));
        item.PubDate = date.empty() ? readTime : ParseFeedDate(date);
        items_.push_back(std::move(item));
    }
    return true;
}

double CRssReader::ParseFeedDate(std::string_view text)
{
    if (text.empty())
        return 0.0;
    FileTime fileTime = 0;
    if (ParseRfc822Date(text, &fileTime)) {
        const auto local = FileTimeToLocalTime(fileTime);
        return local ? SystemTimeToOleDate(*local).value_or(0.0) : 0.0;
    }
    return ParseOtherFeedDate(text).value_or(0.0);
}

std::string CRssReader::RemoveMarkup(std::string_view title)
{
    if (title.find('<') == std::string_view::npos || title.find('>') == std::string_view::npos)
        return std::string(title);
    const std::size_t n = title.size();
    // For each position, where the next ">" and the next line break are, so
    // that each "<" finds the end of its tag at once.
    std::vector<std::size_t> nextGt(n + 1, n);
    std::vector<std::size_t> nextBreak(n + 1, n);
    for (std::size_t i = n; i-- > 0;) {
        nextGt[i] = title[i] == '>' ? i : nextGt[i + 1];
        nextBreak[i] = title[i] == '\n' || title[i] == '\r' ? i : nextBreak[i + 1];
    }
    std::string result;
    result.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        if (title[i] == '<' && i + 2 < n) {
            // The shortest tag: the first ">" with at least one character
            // before it, no line break on the way.
            const std::size_t end = nextGt[i + 2];
            if (end < n && nextBreak[i + 1] > end) {
                i = end + 1;
                continue;
            }
        }
        result += title[i++];
    }
    return result;
}
