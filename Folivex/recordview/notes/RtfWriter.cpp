#include "Folivex/recordview/notes/RtfWriter.h"

#include <algorithm>
#include <cstdio>

#include <iconv.h>

#include "Platform/TextCodec.h"
#include "SRC/Utf8Append.h"

namespace {

// The default font of every note: 宋体 in the GBK character set.
constexpr const char* kHeader =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}";
// Picture bytes per line of hexadecimal digits.
constexpr size_t kHexLine = 64;

// The next code point of `text` at `pos` (advanced); U+FFFD for a byte that
// does not start a valid sequence.
char32_t NextValidCodePoint(std::string_view text, size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
  // A bad or cut-off sequence uses up one byte only, so the bytes after it are looked at afresh
  // and good text next to the damage survives. `pos` must be below the size on entry.
  if (length == 0 || pos + length > text.size() || !Platform::IsValidUtf8(text.substr(pos, length))) {
    ++pos;
    return 0xFFFD;
  }
  // The shifted mask leaves the payload bits of the first byte: 0x1F for two bytes, 0x0F for
  // three, 0x07 for four.
  char32_t cp = length == 1 ? byte : byte & (0x7F >> length);
  for (int i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  pos += length;
  return cp;
}

void AppendHexByte(std::string& out, unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\'%02x", byte);
  out += buffer;
}

// \uN takes a signed 16-bit number.
void AppendUnicodeUnit(std::string& out, char16_t unit) {
  out += "\\u" + std::to_string(static_cast<std::int16_t>(unit));
}

void AppendUc(std::string& out, int count, int& uc) {
  if (count == uc) return;
  out += "\\uc" + std::to_string(count);
  uc = count;
}

void AppendNonAscii(std::string& out, char32_t cp, int& uc) {
  if (cp >= 0x10000) {
    // Two halves, each with a question mark for readers without \uN.
    AppendUc(out, 1, uc);
    const char32_t v = cp - 0x10000;
    AppendUnicodeUnit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
    out += "\\'3f";
    AppendUnicodeUnit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    out += "\\'3f";
    return;
  }
  std::string character;
  AppendUtf8(character, cp);
  std::string bytes = GbkBytesOf(character);
  if (bytes.empty()) bytes = "?";
  AppendUc(out, static_cast<int>(bytes.size()), uc);
  AppendUnicodeUnit(out, static_cast<char16_t>(cp));
  for (char byte : bytes) AppendHexByte(out, static_cast<unsigned char>(byte));
}

// Number 0 is reserved in both tables: font 0 is the header's default and colour 0 the empty entry
// that opens the colour table. The lookups don't report a missing value but return a number past
// the end, so the tables must come from the same document as the formats.
struct Tables {
  std::vector<std::string> faces;          // font n+1
  std::vector<std::uint32_t> colors;       // colour n+1

  int FontOf(const std::string& face) const {
    if (face.empty()) return 0;
    return static_cast<int>(std::find(faces.begin(), faces.end(), face) - faces.begin()) + 1;
  }
  int ColorOf(std::optional<std::uint32_t> color) const {
    if (!color) return 0;
    return static_cast<int>(std::find(colors.begin(), colors.end(), *color) - colors.begin()) + 1;
  }
};

Tables CollectTables(const RtfDocument& document) {
  Tables tables;
  for (const RtfElement& element : document.elements) {
    if (element.kind != RtfElement::Kind::kText) continue;
    const RtfCharFormat& format = element.format;
    if (!format.face.empty() && std::find(tables.faces.begin(), tables.faces.end(), format.face) == tables.faces.end())
      tables.faces.push_back(format.face);
    if (format.color && std::find(tables.colors.begin(), tables.colors.end(), *format.color) == tables.colors.end())
      tables.colors.push_back(*format.color);
  }
  return tables;
}

// Only words that switch something on are written, because each run stands in its own group and
// its formatting ends there.
void AppendFormat(std::string& out, const RtfCharFormat& format, const Tables& tables) {
  // Every run names its font: a group that begins with \\u or \\uc is taken
  // for an unknown destination by some readers, and its text lost.
  out += "\\f" + std::to_string(tables.FontOf(format.face));
  if (format.halfPoints > 0) out += "\\fs" + std::to_string(format.halfPoints);
  if (const int color = tables.ColorOf(format.color)) out += "\\cf" + std::to_string(color);
  if (format.bold) out += "\\b";
  if (format.italic) out += "\\i";
  if (format.underline) out += "\\ul";
  if (format.script == RtfScript::kSuperscript) out += "\\super";
  if (format.script == RtfScript::kSubscript) out += "\\sub";
  // The space ends the last control word and is not shown; without it the text "2" in font 0 would
  // read as \f02.
  out += ' ';
}

// A field argument: a double quote would end it early.
std::string QuoteSafeTarget(const std::string& target) {
  std::string out;
  for (char c : target) {
    if (c == '"')
      out += "%22";
    else
      out += c;
  }
  return out;
}

std::uint32_t ReadBigEndian(const std::string& bytes, size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<unsigned char>(bytes[at + 3]);
}

std::int32_t ReadLittleEndian(const std::string& bytes, size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24));
}

// Width and height in pixels, as far as the picture's header tells them.
std::pair<std::uint32_t, std::uint32_t> PictureSize(const RtfPicture& picture) {
  const std::string& b = picture.bytes;
  switch (picture.kind) {
    case RtfPicture::Kind::kPng:
      // The 8-byte signature and the length and type of the first chunk (4 bytes each) put the
      // width at 16.
      if (b.size() >= 24) return {ReadBigEndian(b, 16), ReadBigEndian(b, 20)};
      break;
    case RtfPicture::Kind::kDib:
      if (b.size() >= 12) {
        // A negative height marks rows stored top down. It is negated in 64 bits, as the lowest
        // 32-bit value has no positive 32-bit counterpart.
        const std::int32_t height = ReadLittleEndian(b, 8);
        return {static_cast<std::uint32_t>(std::max(ReadLittleEndian(b, 4), 0)),
                static_cast<std::uint32_t>(height < 0 ? -static_cast<std::int64_t>(height) : height)};
      }
      break;
    case RtfPicture::Kind::kJpeg:
      // The first start-of-frame marker holds the size.
      for (size_t i = 2; i + 9 < b.size();) {
        if (static_cast<unsigned char>(b[i]) != 0xFF) break;
        const auto marker = static_cast<unsigned char>(b[i + 1]);
        const size_t length = (static_cast<unsigned char>(b[i + 2]) << 8) | static_cast<unsigned char>(b[i + 3]);
        // C4, C8 and CC lie in this range but are not frame headers. In a frame, one precision
        // byte follows the length, then the height comes before the width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
          const std::uint32_t height = (static_cast<unsigned char>(b[i + 5]) << 8) | static_cast<unsigned char>(b[i + 6]);
          const std::uint32_t width = (static_cast<unsigned char>(b[i + 7]) << 8) | static_cast<unsigned char>(b[i + 8]);
          return {width, height};
        }
        // The length counts its own two bytes but not the two of the marker.
        i += 2 + length;
      }
      break;
  }
  return {0, 0};
}

void AppendPicture(std::string& out, const RtfPicture& picture) {
  static constexpr const char* kKinds[] = {"\\pngblip", "\\jpegblip", "\\dibitmap0"};
  const auto [width, height] = PictureSize(picture);
  // Goal sizes in twips at 96 pixels per inch.
  out += "{\\pict";
  // The enum value is the index, so kKinds must keep the order of RtfPicture::Kind.
  out += kKinds[static_cast<int>(picture.kind)];
  out += "\\picw" + std::to_string(width) + "\\pich" + std::to_string(height);
  // 1440 twips per inch over 96 pixels is 15, so 100 pixels become 1500. The newline keeps the
  // first picture digits from being read as part of the goal height.
  out += "\\picwgoal" + std::to_string(width * 15ULL) + "\\pichgoal" + std::to_string(height * 15ULL) + "\n";
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < picture.bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(picture.bytes[i]);
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
    if ((i + 1) % kHexLine == 0) out += '\n';
  }
  out += "}";
}

}  // namespace

std::string GbkBytesOf(std::string_view character) {
  // One converter per thread: opening one costs far more than a note.
  thread_local const iconv_t converter = iconv_open("GBK", "UTF-8");
  // A failed open is remembered for the thread: each later call returns empty, and characters get
  // the question mark as their fallback.
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  // Puts the shared converter back in its initial state, so nothing carries over from an earlier
  // call.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char buffer[16];
  char* in = const_cast<char*>(character.data());
  size_t inLeft = character.size();
  char* out = buffer;
  size_t outLeft = sizeof buffer;
  if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return {};
  return std::string(buffer, sizeof buffer - outLeft);
}

void AppendRtfText(std::string& out, std::string_view utf8, int& uc) {
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = NextValidCodePoint(utf8, pos);
    switch (cp) {
      case '\\':
      case '{':
      case '}':
        out += '\\';
        out += static_cast<char>(cp);
        break;
      case '\t':
        out += "\\tab ";
        break;
      case '\n':
        out += "\\par ";
        break;
      default:
        // Other control characters, the carriage return among them, are dropped, so "\r\n" gives a
        // single \par.
        if (cp >= 0x80)
          AppendNonAscii(out, cp, uc);
        else if (cp >= 0x20)
          out += static_cast<char>(cp);
    }
  }
}

std::string WriteRtf(const RtfDocument& document) {
  const Tables tables = CollectTables(document);
  std::string out = kHeader;
  int uc = 1;
  for (size_t i = 0; i < tables.faces.size(); ++i) {
    out += "{\\f" + std::to_string(i + 1) + "\\fnil\\fcharset134 ";
    int fontUc = uc;
    // A semicolon ends the name: one inside it is written as a byte.
    const std::string& face = tables.faces[i];
    // "A;B" writes A, then \'3b, then B; the pass that ends at the face's size moves `start`
    // beyond it and stops the loop.
    for (size_t start = 0; start <= face.size();) {
      const size_t end = std::min(face.find(';', start), face.size());
      AppendRtfText(out, std::string_view(face).substr(start, end - start), fontUc);
      if (end < face.size()) AppendHexByte(out, ';');
      start = end + 1;
    }
    out += ";}";
  }
  // Closes the font table that kHeader leaves open.
  out += "}\n";
  if (!tables.colors.empty()) {
    out += "{\\colortbl ;";
    // Colours are 0xRRGGBB with the top byte zero: 0xFF8000 gives \red255\green128\blue0.
    for (std::uint32_t color : tables.colors)
      out += "\\red" + std::to_string(color >> 16) + "\\green" + std::to_string((color >> 8) & 0xFF) + "\\blue" +
             std::to_string(color & 0xFF) + ";";
    out += "}\n";
  }
  out += "\\viewkind4\\pard ";
  for (const RtfElement& element : document.elements) {
    switch (element.kind) {
      case RtfElement::Kind::kText: {
        int groupUc = uc;
        if (!element.link.empty()) {
          out += "{\\field{\\*\\fldinst{HYPERLINK \"";
          AppendRtfText(out, QuoteSafeTarget(element.link), groupUc);
          // The target's group has closed, so the outer count is in force again for the shown
          // text.
          groupUc = uc;
          out += "\" }}{\\fldrslt{";
        } else {
          out += '{';
        }
        AppendFormat(out, element.format, tables);
        AppendRtfText(out, element.text, groupUc);
        // A link closes three groups: the run, \fldrslt and \field.
        out += element.link.empty() ? "}" : "}}}";
        break;
      }
      case RtfElement::Kind::kParagraph:
        out += "\\par\n";
        break;
      case RtfElement::Kind::kPicture:
        AppendPicture(out, element.picture);
        break;
      case RtfElement::Kind::kKept:
        out += element.text;
        break;
    }
  }
  // The brace closes the group opened by {\rtf1; an empty document still gets this one \par.
  out += "\\par\n}";
  return out;
}
