/*
 * Finds one value in an address's query, and separately escapes bytes for use as a form value. The
 * lookup does not undo the escaping, so a caller that needs the plain text must decode the result.
 */
#include "SRC/UrlQuery.h"

#include "SRC/StringTokenizer.h"

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII letters are folded; the bytes of UTF-8 characters must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string GetUrlQueryValue(std::string_view url, std::string_view name) {
  const std::size_t query = url.find('?');
  if (query == std::string_view::npos) return {};
  CStringTokenizerA segments;
  segments.Split(url.substr(query + 1), "&", true, true);
  for (const std::string& segment : segments.Tokens()) {
    const std::size_t equals = segment.find('=');
    // A segment without "=" counts as having an empty name, so "flag" in "?flag&x=1" is not found
    // by its text.
    const std::string_view segmentName = equals == std::string::npos ? std::string_view() : std::string_view(segment).substr(0, equals);
    if (EqualsNoCase(segmentName, name)) return equals == std::string::npos ? std::string() : segment.substr(equals + 1);
  }
  return {};
}

std::string UrlEncodeFormValue(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    // A signed char of 0x80 or above would be negative and index outside kHex.
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      out += c;
    } else if (b == ' ' || (b >= '\t' && b <= '\r')) {
      out += '+';
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}
