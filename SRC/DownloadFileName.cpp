#include "SRC/DownloadFileName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "Platform/TextCodec.h"

namespace {

constexpr char kFallbackName[] = "下载";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view text, std::string_view strip) {
  const std::size_t first = text.find_first_not_of(strip);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(strip) - first + 1);
}

// Windows opens these devices whatever extension follows ("nul.pdf" is
// the null device), and ignores spaces before the extension.
bool IsDeviceName(std::string_view name) {
  const std::string_view stem = Trim(name.substr(0, name.find('.')), " ");
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kPlain)
    if (EqualsIgnoringCase(stem, device)) return true;
  if (stem.size() < 4) return false;
  const std::string_view head = stem.substr(0, 3);
  if (!EqualsIgnoringCase(head, "COM") && !EqualsIgnoringCase(head, "LPT")) return false;
  // COM1 to COM9 and LPT1 to LPT9, also with the superscript digits ¹ ² ³.
  const std::string_view digit = stem.substr(3);
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
         digit == "\xC2\xB3";
}

// At most `limit` bytes of UTF-8 text, never half a character.
std::string_view CutWhole(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  const std::string_view head = text.substr(0, limit);
  return head.substr(0, head.size() - Platform::CutUtf8Tail(head));
}

// At most `limit` bytes, the extension kept (a reader opens the file by
// it) when it is short, without dots or spaces left at the stem's end.
std::string Shorten(const std::string& name, std::size_t limit) {
  if (name.size() <= limit) return name;
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
  const std::string stem(Trim(CutWhole(std::string_view(name).substr(0, name.size() - extension.size()),
                                       limit - extension.size()),
                              ". "));
  return stem.empty() ? std::string() : stem + extension;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// RFC 5987's charset'language'percent-encoded value; UTF-8 and ISO-8859-1
// as the browser takes them, none for another charset.
std::optional<std::string> DecodeExtended(std::string_view value) {
  const std::size_t quote = value.find('\'');
  const std::size_t second = quote == std::string_view::npos ? quote : value.find('\'', quote + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view charset = value.substr(0, quote);
  std::string bytes;
  for (std::size_t at = second + 1; at < value.size(); ++at) {
    if (value[at] == '%' && at + 2 < value.size() && HexValue(value[at + 1]) >= 0 && HexValue(value[at + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(value[at + 1]) * 16 + HexValue(value[at + 2]));
      at += 2;
    } else {
      bytes += value[at];
    }
  }
  if (EqualsIgnoringCase(charset, "UTF-8")) return bytes;
  if (EqualsIgnoringCase(charset, "ISO-8859-1")) return Platform::ToUtf8(bytes, "ISO-8859-1");
  return std::nullopt;
}

}  // namespace

std::string CleanDownloadName(std::string_view suggested) {
  std::string name(suggested.substr(suggested.find_last_of("/\\") + 1));
  if (!Platform::IsValidUtf8(name)) std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  name = Shorten(std::string(Trim(name, ". ")), kMaxDownloadNameBytes);
  if (name.empty()) return kFallbackName;
  // Last, as a cut can leave one ("AUX", spaces, ".pdf"); the mark's byte
  // comes off the name's end.
  if (IsDeviceName(name)) name = "_" + Shorten(name, kMaxDownloadNameBytes - 1);
  return name;
}

std::string DownloadNameRefusal(std::string_view name) {
  if (Trim(name, ". ").empty()) return "“" + std::string(name) + "”不能用作文件名，请另选一个文件名。";
  if (IsDeviceName(name)) return "“" + std::string(name) + "”是系统保留的设备名，不能用作文件名，请另选一个文件名。";
  if (name.size() > kMaxDownloadNameBytes)
    return "文件名太长（超过" + std::to_string(kMaxDownloadNameBytes) + "个字节），请另选一个短一些的文件名。";
  return {};
}

ContentDisposition ReadContentDisposition(std::string_view header) {
  ContentDisposition result;
  const std::size_t semicolon = header.find(';');
  result.attachment = EqualsIgnoringCase(Trim(header.substr(0, semicolon), " \t"), "attachment");
  std::optional<std::string> plain, extended;
  // Parameters: name=token or name="quoted \"text\"", split at semicolons
  // outside quotes.
  std::size_t at = semicolon == std::string_view::npos ? header.size() : semicolon + 1;
  while (at < header.size()) {
    const std::size_t equals = header.find_first_of("=;", at);
    if (equals == std::string_view::npos || header[equals] == ';') {
      at = equals == std::string_view::npos ? header.size() : equals + 1;
      continue;
    }
    const std::string_view name = Trim(header.substr(at, equals - at), " \t");
    std::size_t cursor = equals + 1;
    while (cursor < header.size() && (header[cursor] == ' ' || header[cursor] == '\t')) ++cursor;
    std::string value;
    if (cursor < header.size() && header[cursor] == '"') {
      for (++cursor; cursor < header.size() && header[cursor] != '"'; ++cursor) {
        if (header[cursor] == '\\' && cursor + 1 < header.size()) ++cursor;
        value += header[cursor];
      }
      const std::size_t next = header.find(';', cursor);
      at = next == std::string_view::npos ? header.size() : next + 1;
    } else {
      const std::size_t next = header.find(';', cursor);
      value = std::string(Trim(header.substr(cursor, next == std::string_view::npos ? next : next - cursor), " \t"));
      at = next == std::string_view::npos ? header.size() : next + 1;
    }
    if (EqualsIgnoringCase(name, "filename*")) {
      const std::optional<std::string> decoded = DecodeExtended(value);
      // Also in a charset not decoded here, which the library may know.
      std::string lower = value;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.find('/') != std::string::npos || lower.find("%2f") != std::string::npos) result.slashInName = true;
      if (!extended) extended = decoded;
    } else if (EqualsIgnoringCase(name, "filename")) {
      if (value.find('/') != std::string::npos) result.slashInName = true;
      if (!plain) plain = value;
    }
  }
  result.filename = extended ? *extended : plain.value_or(std::string());
  return result;
}
