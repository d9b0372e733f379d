/*
 * Implements an OPML document as an object over one libxml2 tree, held through document_. The head
 * properties are path reads and writes through GetText and SetText; the creation date adds a
 * conversion between text and OLE dates. get_Outlines and Append pass document_ on to the outline
 * code, so outlines work on the same tree. Load parses into a separate tree and replaces document_
 * only as its last step, while Save serialises the current tree in memory before it writes a file.
 */
#include "rss/OPML.h"

#include <fstream>
#include <iterator>

#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include "Platform/OleDate.h"
#include "rss/NodeText.h"
#include "rss/Outline.h"
#include "rss/RssCollection.h"
#include "rss/RssDate.h"
#include "rss/RssErrors.h"
#include "SRC/XmlFault.h"

namespace {

// The path named by a VT_BSTR file name; empty for any other type.
std::string FileNameOf(const Variant& vFileName)
{
    return vFileName.Type() == VT_BSTR ? vFileName.StringValue() : std::string();
}

// Sets the error text and gives the E_FAIL that goes with it, so a lambda in Load or Save can
// report and leave in one return.
HRESULT Failure(const std::string& text)
{
    SetComErrorText(text);
    return E_FAIL;
}

std::string ParserError(const std::string& path, const XmlFirstError& first)
{
    return XmlFaultText("OPML文件“" + path + "”", first.Fault());
}

} // namespace

COPML::COPML() : document_(std::make_shared<OpmlDocument>())
{
    // Throwing here means no COPML exists without a tree, which the other methods rely on when
    // they use document_ unchecked.
    if (!document_->doc)
        ThrowIfFailed(E_OUTOFMEMORY, "无法创建XML文档");
}

// Paths start at Top(), above the root element, hence the leading "opml/". A missing element reads
// as an empty string with S_OK, so callers cannot tell it from an empty one.
HRESULT COPML::GetText(const char* path, std::string* pVal) const
{
    if (!pVal)
        return E_POINTER;
    return RunEngineMethod([&] {
        *pVal = GetNodeText(document_->Top(), path, "");
        return S_OK;
    });
}

HRESULT COPML::SetText(const char* path, const std::string& value)
{
    return RunEngineMethod([&] {
        SetXmlText(document_->Top(), path, value);
        return S_OK;
    });
}

HRESULT COPML::get_Title(std::string* pVal) { return GetText("opml/head/title", pVal); }
HRESULT COPML::put_Title(const std::string& newVal) { return SetText("opml/head/title", newVal); }
HRESULT COPML::get_OwnerName(std::string* pVal) { return GetText("opml/head/ownerName", pVal); }
HRESULT COPML::put_OwnerName(const std::string& newVal) { return SetText("opml/head/ownerName", newVal); }
HRESULT COPML::get_OwnerEMail(std::string* pVal) { return GetText("opml/head/ownerEmail", pVal); }
HRESULT COPML::put_OwnerEMail(const std::string& newVal) { return SetText("opml/head/ownerEmail", newVal); }

HRESULT COPML::get_Created(Variant* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = Variant();
    std::string text;
    if (const HRESULT hr = GetText("opml/head/dateCreated", &text); FAILED(hr))
        return hr;
    SystemTime local;
    // Feeds and OPML files differ in how they write dates, so the RFC 822 form is tried first. A
    // text that parses but has no OLE date still falls through to the second parser.
    if (Rfc822ToLocalTime(text, &local))
        if (const auto date = SystemTimeToOleDate(local)) {
            *pVal = Variant::Date(*date);
            return S_OK;
        }
    if (const auto date = ParseOtherFeedDate(text)) {
        *pVal = Variant::Date(*date);
        return S_OK;
    }
    return S_FALSE;
}

HRESULT COPML::put_Created(const Variant& newVal)
{
    if (newVal.Type() != VT_DATE)
        return E_INVALIDARG;
    const auto local = OleDateToSystemTime(newVal.DoubleValue());
    // A date that cannot be converted or formatted ends as an empty text and is refused before the
    // document is touched.
    const std::string text = local ? FormatRfc822Date(*local) : std::string();
    if (text.empty())
        return E_INVALIDARG;
    return SetText("opml/head/dateCreated", text);
}

HRESULT COPML::get_Outlines(IOutlineCollection** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    return RunEngineMethod([&] {
        std::vector<CComPtr<IOutline>> outlines;
        // The path selects only direct children of body; nested outlines are reached through their
        // own parent outline.
        for (xmlNodePtr node : SelectXmlNodes(document_->Top(), "opml/body/outline"))
            outlines.push_back(MakeComObject<COutline>(document_, nullptr, node));
        return MakeRssCollection<IOutlineCollection, IOutline>(std::move(outlines), pVal);
    });
}

HRESULT COPML::Append(const Variant& vOutline, IOutline** ppOutline)
{
    if (!ppOutline)
        return E_POINTER;
    *ppOutline = nullptr;
    return RunEngineMethod([&] { return AppendOutline(document_, document_->Body(), nullptr, vOutline, ppOutline); });
}

HRESULT COPML::Load(const Variant& vFileName)
{
    const std::string path = FileNameOf(vFileName);
    if (path.empty())
        return E_INVALIDARG;
    return RunEngineMethod([&] {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Failure("无法打开OPML文件“" + path + "”");
        std::string bytes;
        char buffer[65536];
        // The last block usually comes up short, which makes read fail although bytes arrived;
        // gcount keeps it. A file of 70000 bytes gives 65536, then 4464 with a failed read, then
        // 0, which ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            // Tested before the append, so the buffer never holds more than kMaxFileBytes.
            if (bytes.size() + static_cast<std::size_t>(in.gcount()) > kMaxFileBytes)
                return Failure("OPML文件“" + path + "”过大，不予读取");
            bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        }
        // The loop ends the same way at the end of the file and on a read error; only bad() tells
        // them apart, and without it a truncated text would go to the parser.
        if (in.bad())
            return Failure("无法读取OPML文件“" + path + "”");
        XmlDocPtr document;
        std::string refusal;
        {
            // Must exist before the parse starts and be asked before its scope closes, so the
            // message is copied into refusal, which outlives it.
            const XmlFirstError first;
            document = ReadXmlText(bytes);
            if (!document)
                refusal = ParserError(path, first);
        }
        if (!document)
            return Failure(refusal);
        xmlNodePtr root = xmlDocGetRootElement(document.get());
        if (!root || std::string_view(reinterpret_cast<const char*>(root->name)) != "opml")
            return Failure("文件“" + path + "”不是OPML文件（没有opml根元素）");
        // Reached only after every check has passed, so a failed Load keeps the old tree. A new
        // OpmlDocument is made instead of refilling the old one, to which existing outlines may
        // still belong.
        document_ = std::make_shared<OpmlDocument>(std::move(document));
        return S_OK;
    });
}

HRESULT COPML::Save(const Variant& vFileName)
{
    const std::string path = FileNameOf(vFileName);
    if (path.empty())
        return E_INVALIDARG;
    return RunEngineMethod([&] {
        // This changes the tree itself, so the version stays set even when writing the file fails
        // afterwards.
        SetXmlText(document_->Top(), "opml/@version", "2.0");
        // The writer puts the one declaration in front; none lives in the tree.
        xmlChar* buffer = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(document_->doc.get(), &buffer, &size, "utf-8");
        // A failed dump leaves the buffer null; that becomes an empty string, which is refused
        // below before WriteXmlFile can replace the file. The copy also lets the libxml2 buffer be
        // freed ahead of both outcomes.
        const std::string bytes(reinterpret_cast<const char*>(buffer), buffer ? static_cast<std::size_t>(size) : 0);
        xmlFree(buffer);
        if (bytes.empty() || !WriteXmlFile(path, bytes))
            return Failure("无法保存OPML文件“" + path + "”");
        return S_OK;
    });
}
