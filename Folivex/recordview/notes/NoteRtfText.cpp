#include "Folivex/recordview/notes/NoteRtfText.h"

#include <cctype>
#include <cstdio>

#include "Folivex/recordview/notes/RtfWriter.h"

namespace {

bool IsIdeographAt(std::string_view text, size_t pos, size_t& length) {
  // U+4E00..U+9FA5 are three-byte sequences E4 B8 80 .. E9 BE A5.
  if (pos + 3 > text.size()) return false;
  const auto b0 = static_cast<unsigned char>(text[pos]);
  const auto b1 = static_cast<unsigned char>(text[pos + 1]);
  const auto b2 = static_cast<unsigned char>(text[pos + 2]);
  if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
  const unsigned cp = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
  length = 3;
  return cp >= 0x4E00 && cp <= 0x9FA5;
}

}  // namespace

std::string EscapeCjkForRtf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    size_t length = 0;
    if (IsIdeographAt(text, pos, length)) {
      if (const std::string bytes = GbkBytesOf(text.substr(pos, length)); !bytes.empty()) {
        for (char byte : bytes) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\'%02X", static_cast<unsigned char>(byte));
          out += buffer;
        }
        pos += length;
        continue;
      }
    }
    out += text[pos++];
  }
  return out;
}

namespace {

// RTF text of `text`: specials escaped first, then the ideographs, then
// what is left outside ASCII.
std::string RtfTextOf(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '{' || c == '}') escaped += '\\';
    escaped += c;
  }
  escaped = EscapeCjkForRtf(escaped);
  // What remains outside ASCII goes through the writer's form; the rest of
  // the text is ASCII and passes the writer unchanged but for the escapes
  // already made, so only the non-ASCII stretches are handed over.
  std::string out;
  int uc = 1;
  for (size_t pos = 0; pos < escaped.size();) {
    if (static_cast<unsigned char>(escaped[pos]) < 0x80) {
      out += escaped[pos++];
      continue;
    }
    size_t end = pos;
    while (end < escaped.size() && static_cast<unsigned char>(escaped[end]) >= 0x80) ++end;
    AppendRtfText(out, std::string_view(escaped).substr(pos, end - pos), uc);
    pos = end;
  }
  if (uc != 1) out += "\\uc1";
  return out;
}

}  // namespace

std::string BuildHyperlinkRtf(std::string_view target, std::string_view text) {
  std::string quoted;
  for (char c : target) {
    if (c == '"')
      quoted += "%22";
    else
      quoted += c;
  }
  std::string out =
      "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
      "{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
      "{\\colortbl ;\\red0\\green0\\blue255;\\red255\\green0\\blue255;}"
      "\\viewkind4\\uc1\\pard"
      "{\\cf1\\ul\\f0\\fs18\\lang2052{\\field{\\*\\fldinst{HYPERLINK \"";
  out += RtfTextOf(quoted);
  out += "\" }}{\\fldrslt{";
  out += RtfTextOf(text);
  out += "}}}}\\cf2\\f0\\fs20\\lang1033}";
  return out;
}

bool IsRtfText(std::string_view text) {
  static constexpr std::string_view kRtf = "{\\rtf";
  if (text.size() < kRtf.size()) return false;
  for (size_t i = 0; i < kRtf.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != kRtf[i]) return false;
  return true;
}
