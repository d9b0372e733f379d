#include "Folivex/recordview/notes/HtmlNoteToRtf.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "Folivex/recordview/notes/NoteRtfText.h"

namespace {

constexpr std::string_view kStartTag = "<FONT ";
constexpr std::string_view kEndTag = "</FONT>";
// The text format outside every FONT element.
constexpr std::string_view kDefaultFormat = "\\cf0\\f0\\fs40 ";

// One FONT element of the old text.
struct NoteFontRun {
  size_t start = 0;      // of "<FONT "
  size_t tagEnd = 0;     // just after the start tag's ">"
  size_t end = 0;        // of "</FONT>", or the text's end when never closed
  size_t endLength = 0;  // 7, or 0 when never closed
  std::string face;
  std::int64_t size = 4;
  std::string colour;
  std::vector<std::unique_ptr<NoteFontRun>> children;
  size_t fontIndex = 0;
  size_t colourIndex = 0;

  size_t After() const { return end + endLength; }
};

using Runs = std::vector<std::unique_ptr<NoteFontRun>>;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

// The code point of the UTF-8 sequence at `pos` (advanced); U+FFFD for a
// byte that starts no valid sequence.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  const size_t length = (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 1;
  if (length == 1 || pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = byte & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  pos += length;
  return cp;
}

void AppendUnicodeWord(std::string& out, unsigned unit) {
  out += "\\u" + std::to_string(static_cast<std::int16_t>(unit)) + "?";
}

// Specials escaped, ideographs as their code-page bytes, the rest outside
// ASCII as \uN with "?" for readers without \uN (the document says \uc1).
std::string EscapeText(std::string_view html) {
  std::string specials;
  for (char c : html) {
    if (c == '\\' || c == '{' || c == '}') specials += '\\';
    specials += c;
  }
  const std::string cjk = EscapeCjkForRtf(specials);
  std::string out;
  for (size_t pos = 0; pos < cjk.size();) {
    if (static_cast<unsigned char>(cjk[pos]) < 0x80) {
      out += cjk[pos++];
      continue;
    }
    const char32_t cp = NextCodePoint(cjk, pos);
    if (cp >= 0x10000) {
      AppendUnicodeWord(out, 0xD800 + ((cp - 0x10000) >> 10));
      AppendUnicodeWord(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      AppendUnicodeWord(out, static_cast<unsigned>(cp));
    }
  }
  return out;
}

// End tags with no open element are dropped.
void DropStrayEndTags(std::string& text) {
  size_t depth = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = text.find(kStartTag, pos);
    const size_t end = text.find(kEndTag, pos);
    if (start == std::string::npos && end == std::string::npos) return;
    if (start < end) {
      // As FindRuns reads it: the start tag reaches its ">".
      ++depth;
      const size_t close = text.find('>', start + kStartTag.size());
      pos = close == std::string::npos ? text.size() : close + 1;
    } else if (depth > 0) {
      --depth;
      pos = end + kEndTag.size();
    } else {
      text.erase(end, kEndTag.size());
      pos = end;
    }
  }
}

// `tag`: what stands between "<FONT " and the tag's ">".
void ReadAttributes(NoteFontRun& run, std::string_view tag) {
  if (const size_t colour = tag.find("color=#"); colour != std::string_view::npos)
    run.colour = std::string(tag.substr(colour + 7, 6));
  if (const size_t size = tag.find("size="); size != std::string_view::npos) {
    run.size = 0;
    for (size_t i = size + 5; i < tag.size() && i < size + 15 && tag[i] >= '0' && tag[i] <= '9'; ++i)
      run.size = run.size * 10 + (tag[i] - '0');
  }
  if (const size_t face = tag.find("face="); face != std::string_view::npos) run.face = std::string(tag.substr(face + 5));
}

Runs FindRuns(const std::string& text) {
  Runs top;
  std::vector<NoteFontRun*> open;
  size_t pos = 0;
  while (true) {
    const size_t start = text.find(kStartTag, pos);
    const size_t end = text.find(kEndTag, pos);
    if (start == std::string::npos && end == std::string::npos) break;
    if (start < end) {
      auto run = std::make_unique<NoteFontRun>();
      run->start = start;
      const size_t close = text.find('>', start + kStartTag.size());
      // A start tag without ">" reaches the end: no text, no end tag.
      const size_t bodyEnd = close == std::string::npos ? text.size() : close;
      ReadAttributes(*run, std::string_view(text).substr(start + kStartTag.size(), bodyEnd - start - kStartTag.size()));
      run->tagEnd = close == std::string::npos ? text.size() : close + 1;
      NoteFontRun* raw = run.get();
      (open.empty() ? top : open.back()->children).push_back(std::move(run));
      open.push_back(raw);
      pos = raw->tagEnd;
    } else if (open.empty()) {
      pos = end + kEndTag.size();  // not reached: stray end tags are gone
    } else {
      open.back()->end = end;
      open.back()->endLength = kEndTag.size();
      open.pop_back();
      pos = end + kEndTag.size();
    }
  }
  for (NoteFontRun* run : open) run->end = text.size();
  return top;
}

void InheritColours(Runs& runs, const std::string& parent) {
  for (auto& run : runs) {
    if (run->colour.empty()) run->colour = parent;
    InheritColours(run->children, run->colour);
  }
}

size_t IndexIn(std::vector<std::string>& list, const std::string& value) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) return i + 1;
  list.push_back(value);
  return list.size();
}

void BuildLists(Runs& runs, std::vector<std::string>& faces, std::vector<std::string>& colours) {
  for (auto& run : runs) {
    run->fontIndex = IndexIn(faces, run->face);
    run->colourIndex = IndexIn(colours, run->colour);
    BuildLists(run->children, faces, colours);
  }
}

// A colour part read as hexadecimal up to its first other character.
int HexPart(std::string_view part) {
  int value = 0;
  for (char c : part) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

std::string Prefix(const NoteFontRun& run) {
  return "\\cf" + std::to_string(run.colourIndex) + "\\f" + std::to_string(run.fontIndex) + "\\fs" +
         std::to_string(run.size * 3 + 37) + " ";
}

void AppendPiece(std::string& out, std::string_view text, size_t from, size_t to, std::string_view prefix) {
  if (to <= from) return;
  out += prefix;
  out += text.substr(from, to - from);
}

void WriteRun(std::string& out, const NoteFontRun& run, std::string_view text) {
  const std::string prefix = Prefix(run);
  if (run.children.empty()) {
    out += prefix;
    if (run.end > run.tagEnd) out += text.substr(run.tagEnd, run.end - run.tagEnd);
    return;
  }
  AppendPiece(out, text, run.tagEnd, run.children.front()->start, prefix);
  for (size_t i = 0; i < run.children.size(); ++i) {
    WriteRun(out, *run.children[i], text);
    const size_t next = i + 1 < run.children.size() ? run.children[i + 1]->start : run.end;
    AppendPiece(out, text, run.children[i]->After(), next, prefix);
  }
}

}  // namespace

std::string ConvertHtmlNoteToRtf(std::string_view html) {
  std::string text = EscapeText(html);
  static constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
      {"<SUB>", "\\sub "},   {"</SUB>", "\\nosupersub "}, {"<SUP>", "\\super "}, {"</SUP>", "\\nosupersub "},
      {"<EM>", "\\i "},      {"</EM>", "\\i0 "},          {"<STRONG>", "\\b "},  {"</STRONG>", "\\b0 "},
      {"<U>", "\\ul "},      {"</U>", "\\ulnone "},       {"<P>", "\\par "},     {"</P>", ""},
      {"&nbsp;", " "}};
  for (const auto& [from, to] : kReplacements) ReplaceAll(text, from, to);
  DropStrayEndTags(text);

  Runs runs = FindRuns(text);
  InheritColours(runs, {});
  std::vector<std::string> faces, colours;
  BuildLists(runs, faces, colours);

  std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang2052{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}";
  for (size_t i = 0; i < faces.size(); ++i)
    out += "{\\f" + std::to_string(i + 1) + "\\fnil\\fcharset134 " + faces[i] + ";}";
  out += "}";
  if (!runs.empty()) {
    out += "{\\colortbl ;";
    for (const std::string& colour : colours) {
      const std::string_view c = colour;
      const std::string_view last = c.size() >= 2 ? c.substr(c.size() - 2) : c;
      out += "\\red" + std::to_string(HexPart(c.substr(0, 2))) + "\\green" +
             std::to_string(HexPart(c.size() > 2 ? c.substr(2, 2) : std::string_view())) + "\\blue" +
             std::to_string(HexPart(last)) + ";";
    }
    out += "}";
  }
  out += "{\\*\\generator Msftedit 5.41.15.1515;}\\viewkind4\\uc1\\pard\\f0\\fs40 ";
  if (runs.empty()) {
    out += text;
  } else {
    out += std::string_view(text).substr(0, runs.front()->start);
    for (size_t i = 0; i < runs.size(); ++i) {
      WriteRun(out, *runs[i], text);
      const size_t next = i + 1 < runs.size() ? runs[i + 1]->start : text.size();
      AppendPiece(out, text, runs[i]->After(), next, kDefaultFormat);
    }
  }
  out += "\\par}";
  return out;
}
