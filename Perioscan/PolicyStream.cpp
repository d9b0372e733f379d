/*
 * Carries a search setting through a stream as length-prefixed XML. WritePolicy lets the setting
 * save itself under a new node and writes prefix and text in one call; ReadPolicy undoes the
 * framing and leaves loading a setting from the node to its caller. The bytes are assembled by
 * hand on both sides, so the layout does not depend on the machine's byte order.
 */
#include "Perioscan/PolicyStream.h"

#include "FolIO/plugin/XmlNodeObject.h"
#include "Platform/TextCodec.h"

#include <string>
#include <vector>

namespace Perioscan {

namespace {

bool ReadExactly(IStream* stream, void* buffer, ULONG size)
{
    // A stream may report success for fewer bytes than asked, so the count is compared too.
    ULONG read = 0;
    return SUCCEEDED(stream->Read(buffer, size, &read)) && read == size;
}

} // namespace

HRESULT WritePolicy(IStream* stream, ISearchSetting* setting)
{
    if (!stream || !setting)
        return E_POINTER;
    CDomDocument document;
    if (!document.Create())
        return E_FAIL;
    CDomNode root = document.CreateRoot("Root");
    const CDomNode policy = root.AppendElement("Policy");
    setting->Save(MakeComObject<CXmlNodeObject>(policy).Get());
    const std::u16string text = Platform::Utf8ToUtf16(root.GetXml());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(4 + text.size() * 2);
    // Counts the bytes of the text without the prefix: 3 UTF-16 units give 6, stored as 06 00 00
    // 00.
    const auto count = static_cast<std::uint32_t>(text.size() * 2);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(count >> shift));
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
}

HRESULT ReadPolicy(IStream* stream, CDomDocument& document, CDomNode& policy)
{
    if (!stream)
        return E_POINTER;
    std::uint8_t head[4];
    if (!ReadExactly(stream, head, sizeof head))
        return E_FAIL;
    const std::uint32_t count = head[0] | (head[1] << 8) | (head[2] << 16) | (std::uint32_t{head[3]} << 24);
    // Checked before the buffer is allocated, so a damaged prefix cannot ask for gigabytes.
    if (count % 2 != 0 || count > kMaxPolicyBytes)
        return E_FAIL;
    std::vector<std::uint8_t> bytes(count);
    if (count > 0 && !ReadExactly(stream, bytes.data(), count))
        return E_FAIL;
    std::u16string text(count / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    CDomDocument read;
    if (!read.LoadXml(Platform::Utf16ToUtf8(text)))
        return E_FAIL;
    const CDomNode node = read.SelectSingleNode("/Root/Policy");
    if (!node)
        return E_FAIL;
    // The outputs are set only after the last check, so a failure leaves the caller's objects
    // unchanged.
    document = read;
    policy = node;
    return S_OK;
}

} // namespace Perioscan
