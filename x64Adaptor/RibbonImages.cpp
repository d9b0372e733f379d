#include "x64Adaptor/RibbonImages.h"
#include "Platform/FileBytes.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <zlib.h>

#include <cstring>
#include <limits>
#include <mutex>

namespace {

constexpr int kBigCell = 32;
constexpr int kSmallCell = 16;
// A strip is one row of cells: far wider or taller strips are no ribbon's
// pictures, and decoding one that claims millions of pixels would hold the
// word processor for seconds and take gigabytes.
constexpr std::uint32_t kMaxStripWidth = 65536;
constexpr std::uint32_t kMaxStripHeight = 256;

std::uint32_t BigEndian(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Whether the bytes are a whole PNG: the signature, a header of a strip's
// size first, and chunks with their checksums up to the end chunk. The
// decoder is handed nothing less: on a file cut short it reads on past the
// end for seconds instead of failing.
bool WholeStrip(std::string_view png)
{
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 33 || std::memcmp(png.data(), kSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
        return false;
    if (BigEndian(png, 16) > kMaxStripWidth || BigEndian(png, 20) > kMaxStripHeight)
        return false;
    for (std::size_t at = 8; png.size() - at >= 12;) {
        const std::uint32_t length = BigEndian(png, at);
        if (length > png.size() - at - 12)
            return false;
        const auto* typeAndData = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        if (crc32(0, typeAndData, length + 4) != BigEndian(png, at + 8 + length))
            return false;
        if (png.compare(at + 4, 4, "IEND") == 0)
            return true;
        at += 12 + std::size_t{length};
    }
    return false;
}

} // namespace

std::optional<std::int64_t> CRibbonImages::TagNumber(std::string_view tag)
{
    // Five characters are skipped, not five bytes: a tag may hold Chinese.
    std::size_t pos = 0;
    for (int skipped = 0; skipped < 5; ++skipped) {
        if (pos >= tag.size())
            return std::nullopt;
        ++pos;
        while (pos < tag.size() && (static_cast<unsigned char>(tag[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    if (pos >= tag.size())
        return std::nullopt;
    while (pos < tag.size() && (tag[pos] == ' ' || tag[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < tag.size() && (tag[pos] == '-' || tag[pos] == '+'))
        negative = tag[pos++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (; pos < tag.size() && tag[pos] >= '0' && tag[pos] <= '9'; ++pos) {
        const int digit = tag[pos] - '0';
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

std::optional<CRibbonImages::Strip> CRibbonImages::Decode(std::string_view png)
{
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    });
    // A broken file is answered by the caller; wxWidgets' own complaint
    // would pop up a second box.
    wxLogNull quiet;
    if (!WholeStrip(png))
        return std::nullopt;
    wxMemoryInputStream stream(png.data(), png.size());
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk())
        return std::nullopt;
    Strip strip;
    strip.width = image.GetWidth();
    strip.height = image.GetHeight();
    const std::size_t count = static_cast<std::size_t>(strip.width) * static_cast<std::size_t>(strip.height);
    strip.rgba.resize(count * 4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        strip.rgba[i * 4] = rgb[i * 3];
        strip.rgba[i * 4 + 1] = rgb[i * 3 + 1];
        strip.rgba[i * 4 + 2] = rgb[i * 3 + 2];
        strip.rgba[i * 4 + 3] = alpha ? alpha[i] : 255;
    }
    // A palette file with a see-through colour comes as a mask.
    if (!alpha && image.HasMask())
        for (std::size_t i = 0; i < count; ++i)
            if (rgb[i * 3] == image.GetMaskRed() && rgb[i * 3 + 1] == image.GetMaskGreen() &&
                rgb[i * 3 + 2] == image.GetMaskBlue())
                strip.rgba[i * 4 + 3] = 0;
    return strip;
}

bool CRibbonImages::Load(const std::filesystem::path& folder)
{
    if (IsLoaded())
        return true;
    const auto big = Platform::ReadFileBytes(folder / "toolbar_big.png");
    const auto small = Platform::ReadFileBytes(folder / "toolbar_small.png");
    return big && small && LoadFromMemory(*big, *small);
}

bool CRibbonImages::LoadFromMemory(std::string_view bigPng, std::string_view smallPng)
{
    auto big = Decode(bigPng);
    auto small = Decode(smallPng);
    if (!big || !small)
        return false;
    big_ = std::move(big);
    small_ = std::move(small);
    return true;
}

HRESULT CRibbonImages::Cut(std::string_view tag, IRibbonPicture** picture) const
{
    if (!picture)
        return E_POINTER;
    *picture = nullptr;
    const auto n = TagNumber(tag);
    if (!n)
        return E_INVALIDARG;
    if (!IsLoaded())
        return E_FAIL;

    const bool bigCell = *n == 2 || *n == 4 || *n == 12;
    const Strip& strip = bigCell ? *big_ : *small_;
    const int size = bigCell ? kBigCell : kSmallCell;
    const std::int64_t cell = bigCell ? (*n == 2 ? 0 : *n == 4 ? 1 : 2) : *n;
    // In 64 bits a huge or negative n stays a position outside the strip.
    if (cell < 0 || cell > strip.width / size)
        return S_FALSE;
    const std::int64_t left = cell * size;
    if (left + size > strip.width || size > strip.height)
        return S_FALSE;

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y) * strip.width + static_cast<std::size_t>(left) + x) * 4;
            const std::size_t to = (static_cast<std::size_t>(y) * size + x) * 4;
            if (bigCell) {
                std::copy_n(&strip.rgba[from], 4, &rgba[to]);
                continue;
            }
            // Laid on opaque white.
            const unsigned alpha = strip.rgba[from + 3];
            for (int c = 0; c < 3; ++c)
                rgba[to + c] = static_cast<std::uint8_t>((strip.rgba[from + c] * alpha + 255 * (255 - alpha) + 127) / 255);
            rgba[to + 3] = 255;
        }
    *picture = MakeComObject<CRibbonPicture>(size, size, std::move(rgba)).Detach();
    return S_OK;
}
