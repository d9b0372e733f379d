/*
 * Cuts the PDF link out of a record page's raw bytes, converts just that piece to UTF-8, decodes
 * and checks it, and joins it to the site. A step that fails ends the search with no address.
 */
#include "Folivex/services/freefile/CnkiPage.h"

#include "Platform/TextCodec.h"

namespace {

constexpr std::string_view kPdfMarker = "dflag=pdfdown";
constexpr std::string_view kDownloadStart = "download.aspx?filename=";
// The record pages are written in the Chinese ANSI code page.
constexpr const char* kPageCodePage = "GBK";

// A single pass that does not look at its own output: "&amp;amp;" becomes "&amp;", not "&". `from`
// must not be empty, or the loop would not end.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string replaced;
  replaced.reserve(text.size());
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
    replaced.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return replaced.append(text);
}

// Only the characters of a query text: no blank, quote, angle bracket,
// backslash, fragment or user part, and nothing outside ASCII.
bool IsPlainQueryText(std::string_view text) {
  if (text.find("..") != std::string_view::npos || text.find("//") != std::string_view::npos) return false;
  for (const char c : text) {
    // Unsigned, so that bytes from 0x80 up fail the range test even where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return false;
    switch (c) {
      case '"':
      case '\'':
      case '<':
      case '>':
      case '\\':
      case '#':
      case '@':
      case '`':
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> FindCnkiPdfAddress(std::string_view page, std::string_view site) {
  const std::size_t marker = page.find(kPdfMarker);
  if (marker == std::string_view::npos) return std::nullopt;
  // Takes the last start before the marker, so earlier download links without it are left out.
  const std::size_t start = page.substr(0, marker).rfind(kDownloadStart);
  if (start == std::string_view::npos) return std::nullopt;
  const std::optional<std::string> link =
      Platform::ToUtf8(page.substr(start, marker + kPdfMarker.size() - start), kPageCodePage);
  if (!link) return std::nullopt;
  const std::string decoded = ReplaceAll(*link, "&amp;", "&");
  // Checked after decoding, so the text tested is exactly the text appended.
  if (!IsPlainQueryText(decoded)) return std::nullopt;
  while (site.ends_with('/')) site.remove_suffix(1);
  if (site.empty()) return std::nullopt;
  return std::string(site) + "/kcms/" + decoded;
}
