/*
 * Prepares UTF-8 text for a packed document in two stages: the escape functions turn text and
 * attribute values into markup, and CPackEncoding turns the finished markup or style sheet into
 * the bytes of the page's charset. Encoding has to come second, because it writes characters that
 * the charset lacks as numeric references or CSS escapes, and escaping afterwards would spoil the
 * references.
 */
#include "FolIE/HtmlText.h"

#include "Platform/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

std::string EscapeHtmlRun(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      // The two bytes C2 A0 are one no-break space, so the second is skipped.
      out += "&nbsp;";
      ++i;
    } else
      out += c;
  }
  return out;
}

// Single quotes stay as they are, so the result fits only between double quotes.
std::string EscapeHtmlAttribute(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return out;
}

class Converter {
 public:
  explicit Converter(const std::string& to) : cd_(iconv_open(to.c_str(), "UTF-8")) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts what it can; `unconvertible` is called with each code point the
  // target cannot hold and returns the ASCII text that stands for it.
  template <class Fallback>
  std::string Convert(std::string_view utf8, Fallback unconvertible) {
    std::string out;
    out.reserve(utf8.size() + 16);
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char buffer[4096];
    // Puts the descriptor back into its initial state, as an earlier conversion may have left it
    // elsewhere.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      // Appended before the result is tested, since iconv also delivers what it converted ahead of
      // an error.
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (result != static_cast<std::size_t>(-1)) break;
      // The buffer was full; in and inLeft have moved on, so the next round takes up from there.
      if (errno == E2BIG) continue;
      if (errno == EINVAL) break;  // an incomplete sequence at the end
      // EILSEQ: a character the target lacks, or a byte that is no UTF-8.
      const auto [codePoint, length] = DecodeOne(std::string_view(in, inLeft));
      if (codePoint >= 0) out += unconvertible(static_cast<unsigned>(codePoint));
      in += length;
      inLeft -= length;
    }
    return out;
  }

 private:
  static std::pair<long, std::size_t> DecodeOne(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // Reports one byte with no code point, so Convert drops that byte and still moves forward.
    if (length == 0 || length > text.size()) return {-1, 1};
    const std::u16string utf16 = Platform::Utf8ToUtf16(text.substr(0, length));
    if (utf16.empty()) return {-1, 1};
    long codePoint = utf16[0];
    // Joins a surrogate pair: D83D DE00 gives 10000 + F400 + 200 = 1F600, all in hex.
    if (utf16.size() == 2) codePoint = 0x10000 + ((utf16[0] - 0xD800L) << 10) + (utf16[1] - 0xDC00L);
    return {codePoint, length};
  }

  iconv_t cd_;
};

}  // namespace

CPackEncoding::CPackEncoding(std::string_view charset) {
  const std::string name = Lower(charset);
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "unicode-1-1-utf-8") return;
  if (name == "utf-16" || name == "utf-16le" || name == "unicode" || name == "ucs-2") {
    kind_ = Kind::Utf16;
    return;
  }
  // Only plain names reach the converter (no "//" suffixes that change how
  // it works).
  if (name.size() > 40 || !std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
      }))
    return;
  Converter converter(name);
  if (!converter.IsOpen()) return;
  constexpr std::string_view kMarkup = "<>&\"'=/;:#()[]{}!?-_. azAZ09\r\n\t";
  // The charset must give plain ASCII markup back byte for byte, since fallback text is appended
  // as ASCII. A charset with two bytes per character fails here, and kind_ keeps its initial
  // value.
  if (converter.Convert(kMarkup, [](unsigned) { return std::string("?"); }) != kMarkup) return;
  kind_ = Kind::Other;
  name_ = name;
}

std::string CPackEncoding::ByteOrderMark() const {
  switch (kind_) {
    case Kind::Utf8: return "\xEF\xBB\xBF";
    case Kind::Utf16: return "\xFF\xFE";
    case Kind::Other: break;
  }
  return {};
}

std::string CPackEncoding::Encode(std::string_view utf8, bool styleSheet) const {
  if (kind_ == Kind::Utf8) return std::string(utf8);
  if (kind_ == Kind::Utf16) {
    const std::u16string utf16 = Platform::Utf8ToUtf16(utf8);
    std::string out;
    out.reserve(utf16.size() * 2);
    // Low byte first, as the mark FF FE announces: U+0041 becomes 41 00.
    for (const char16_t c : utf16) {
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>(c >> 8);
    }
    return out;
  }
  Converter converter(name_);
  return converter.Convert(utf8, [styleSheet](unsigned codePoint) {
    char text[16];
    // U+20AC becomes "&#8364;" in a page and "\20AC " in a sheet, where the blank ends the escape
    // so that a following hex digit is not taken into it.
    std::snprintf(text, sizeof text, styleSheet ? "\\%X " : "&#%u;", codePoint);
    return std::string(text);
  });
}
