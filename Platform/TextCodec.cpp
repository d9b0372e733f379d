#include "Platform/TextCodec.h"

#include <cerrno>
#include <iconv.h>

namespace Platform {
namespace {

std::optional<std::string> Convert(std::string_view in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.resize(in.size() * 2 + 16);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  size_t done = 0;
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = out.data() + done;
    size_t outLeft = out.size() - done;
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    done = out.size() - outLeft;
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    ok = false;  // EILSEQ or EINVAL: invalid or truncated input
    break;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(done);
  return out;
}

}  // namespace

std::optional<std::string> ToUtf8(std::string_view bytes, const char* charset) {
  return Convert(bytes, charset, "UTF-8");
}

std::optional<std::string> FromUtf8(std::string_view utf8, const char* charset) {
  return Convert(utf8, "UTF-8", charset);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  auto bytes = Convert(utf8, "UTF-8", "UTF-16LE");
  if (!bytes) return {};
  std::u16string out(bytes->size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[2 * i]) |
                                   (static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string bytes(utf16.size() * 2, '\0');
  for (size_t i = 0; i < utf16.size(); ++i) {
    bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
  }
  return Convert(bytes, "UTF-16LE", "UTF-8").value_or(std::string());
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    char32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    else return false;
    if (i + n >= s.size()) return false;  // sequence cut off at the end
    for (size_t k = 1; k <= n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += n + 1;
  }
  return true;
}

std::size_t CutUtf8Tail(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto lead = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((lead & 0xC0) == 0x80) continue;
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                              : 0;
    if (length <= back || !IsValidUtf8(bytes.substr(0, bytes.size() - back))) return 0;
    // A start that some continuation makes a character: the second byte
    // of E0, ED, F0 and F4 has a narrower range than 80..BF.
    const std::string_view part = bytes.substr(bytes.size() - back);
    for (const char filler : {'\x80', '\x90', '\xA0'})
      if (IsValidUtf8(std::string(part) + std::string(length - back, filler))) return back;
    return 0;
  }
  return 0;
}

std::optional<std::string> DecodeTextFile(std::string_view bytes) {
  auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
  if (starts("\xEF\xBB\xBF")) {
    auto rest = bytes.substr(3);
    if (!IsValidUtf8(rest)) return std::nullopt;
    return std::string(rest);
  }
  if (starts("\xFF\xFE")) return ToUtf8(bytes.substr(2), "UTF-16LE");
  if (starts("\xFE\xFF")) return ToUtf8(bytes.substr(2), "UTF-16BE");
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return ToUtf8(bytes, "GBK");
}

}  // namespace Platform
