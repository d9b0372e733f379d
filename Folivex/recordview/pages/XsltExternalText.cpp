// The text functions of the style sheets' extension object: what of a
// record's or feed's text stays markup on a page.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "Folivex/recordview/pages/XsltExternal.h"
#include "Platform/ComError.h"

namespace {

// Compares byte by byte with ASCII folding. The casts to unsigned char matter because UTF-8 bytes
// above 127 may be negative as plain char, and std::tolower is undefined for those.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}


// The result is an index into the whole text, not relative to `from`. A `from` too near the end
// for the pattern to fit gives npos without a comparison.
size_t FindNoCase(std::string_view text, std::string_view pattern, size_t from) {
  for (size_t i = from; i + pattern.size() <= text.size(); ++i)
    if (StartsWithNoCase(text.substr(i), pattern)) return i;
  return std::string_view::npos;
}

// Escapes the character at `i` as XmlEscaping does; returns the characters used.
size_t EscapeOne(std::string_view text, size_t i, std::string& out) {
  const char c = text[i];
  switch (c) {
    case '<': out += "&lt;"; return 1;
    case '>': out += "&gt;"; return 1;
    case '&': out += "&amp;"; return 1;
    // A CR LF pair must become one break, so both characters are reported as used: "a\r\nb" gives
    // "a<br/>b", while two lone CRs give two breaks.
    case '\r':
      out += "<br/>";
      return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    case '\n': out += "<br/>"; return 1;
    // HTML collapses runs of blanks, so each space followed by another becomes &nbsp; and the last
    // one stays plain, leaving a place to wrap. Three spaces give "&nbsp;&nbsp; ".
    case ' ':
      out += i + 1 < text.size() && text[i + 1] == ' ' ? "&nbsp;" : " ";
      return 1;
    default: out += c; return 1;
  }
}

// Length of an entity reference ("&amp;", "&#20013;", "&#x4E2D;") at `i`, or 0.
size_t EntityLength(std::string_view text, size_t i) {
  size_t j = i + 1;
  if (j < text.size() && text[j] == '#') {
    ++j;
    const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
    if (hex) ++j;
    const size_t digits = j;
    while (j < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[j]))
                                   : std::isdigit(static_cast<unsigned char>(text[j]))))
      ++j;
    // "&#;" and "&#x;" have no digits and are no reference, so the caller escapes their ampersand.
    if (j == digits) return 0;
  } else {
    const size_t letters = j;
    while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j]))) ++j;
    if (j == letters) return 0;
  }
  // The length counts both the ampersand and the semicolon: for "&amp;" at 0, j stops at 4 and the
  // result is 5. Without the semicolon it is 0.
  return j < text.size() && text[j] == ';' ? j + 1 - i : 0;
}

constexpr std::array<std::string_view, 8> kKeptTags = {"b", "i", "u", "em", "strong", "sup", "sub", "br"};

// A formatting tag without attributes at `i` ("<b>", "</STRONG>", "<br/>"):
// its length, and the tag written in lower case into `tag`.
size_t KeptTagLength(std::string_view text, size_t i, std::string& tag) {
  size_t j = i + 1;
  const bool closing = j < text.size() && text[j] == '/';
  if (closing) ++j;
  const size_t nameStart = j;
  while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
  std::string name(text.substr(nameStart, j - nameStart));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The name ends at the first character that is not a letter. An empty name, as in "< b>", is not
  // in the list either and gives 0.
  if (std::find(kKeptTags.begin(), kKeptTags.end(), name) == kKeptTags.end()) return 0;
  while (j < text.size() && text[j] == ' ') ++j;
  bool selfClosing = false;
  if (!closing && name == "br" && j < text.size() && text[j] == '/') {
    selfClosing = true;
    ++j;
  }
  // Only blanks, and for "br" one slash, may stand between the name and ">". In "<b class=x>" the
  // scan stops at "c", so the tag is refused and its "<" gets escaped.
  if (j >= text.size() || text[j] != '>') return 0;
  // The tag is rebuilt from the checked parts instead of copied, so case and blanks from the
  // record never reach the page: "</STRONG >" becomes "</strong>".
  tag = std::string("<") + (closing ? "/" : "") + name + (selfClosing ? "/" : "") + ">";
  // This is the length in the source, which can differ from the size of `tag`: "<BR />" uses 6
  // characters but writes the 5 of "<br/>".
  return j + 1 - i;
}

// The inside of an "<html>" block: formatting tags and entity references
// stay, every other markup character is escaped.
void CopyHtmlBlock(std::string_view block, std::string& out) {
  // The loop header does not advance; each branch must move `i` by at least one or the loop would
  // not end.
  for (size_t i = 0; i < block.size();) {
    const char c = block[i];
    std::string tag;
    if (c == '<') {
      if (const size_t length = KeptTagLength(block, i, tag)) {
        out += tag;
        i += length;
      } else {
        out += "&lt;";
        ++i;
      }
    } else if (c == '>') {
      out += "&gt;";
      ++i;
    } else if (c == '&') {
      const size_t length = EntityLength(block, i);
      out += length ? std::string(block.substr(i, length)) : std::string("&amp;");
      i += length ? length : 1;
    } else {
      // Line ends and runs of blanks pass unchanged here, unlike in EscapeOne, because the block
      // is already HTML with its own "<br>" tags.
      out += c;
      ++i;
    }
  }
}

}  // namespace

std::optional<std::string> CXsltExternal::XmlEscaping(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  // EscapeOne returns 1, or 2 for a CR LF pair, so the index moves past exactly what was written.
  for (size_t i = 0; i < text.size();) i += EscapeOne(text, i, out);
  return out;
}

std::optional<std::string> CXsltExternal::Transform(std::string_view text, xmlNodePtr field) {
  if (text.empty()) return std::nullopt;
  // Empty text has already returned above, so a bad field throws only when there is text to
  // convert.
  if (!field || field->type != XML_ELEMENT_NODE) throw CComError(E_INVALIDARG, "Transform: no field element");
  xmlChar* id = xmlGetProp(field, reinterpret_cast<const xmlChar*>("ID"));
  const std::string idText = id ? reinterpret_cast<const char*>(id) : "";
  // xmlGetProp hands over an allocated copy; it can go now because idText holds its own.
  xmlFree(id);
  int idValue = 0;
  const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), idValue);
  // The whole attribute must be a number that fits an int: "12a" stops at "a" before the end, and
  // an oversized number sets the error.
  if (idText.empty() || error != std::errc() || end != idText.data() + idText.size())
    throw CComError(E_INVALIDARG, "Transform: the field has no numeric ID");

  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '<') {
      i += EscapeOne(text, i, out);
      continue;
    }
    const std::string_view rest = text.substr(i);
    bool kept = false;
    for (std::string_view tag : {"<sup>", "<sub>", "</sup>", "</sub>"}) {
      if (StartsWithNoCase(rest, tag)) {
        // Appends the spelling from the list, so "<SUP>" is written as "<sup>". Both have the same
        // length, which lets tag.size() advance the source index too.
        out += tag;
        i += tag.size();
        kept = true;
        break;
      }
    }
    if (kept) continue;
    if (StartsWithNoCase(rest, "<html>")) {
      const size_t blockStart = i + 6;
      const size_t blockEnd = FindNoCase(text, "</html>", blockStart);
      CopyHtmlBlock(text.substr(blockStart, blockEnd == std::string_view::npos ? std::string_view::npos
                                                                                : blockEnd - blockStart),
                    out);
      // Skips the 7 characters of "</html>". For "<html>a</html>b" the block starts at 6 and ends
      // at 7, and work resumes at 14 on "b". A block that is not closed takes the rest of the
      // text.
      i = blockEnd == std::string_view::npos ? text.size() : blockEnd + 7;
      continue;
    }
    // Only the bracket is escaped here; the rest of the unknown tag goes through EscapeOne as
    // ordinary text.
    out += "&lt;";
    ++i;
  }
  return out;
}
