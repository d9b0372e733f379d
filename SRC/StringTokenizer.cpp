/*
 * Cuts text into segments in two ways: the tokenizers copy text and delimiters into members and
 * rebuild a token list, while the key/value functions fill strings the caller owns. Both
 * tokenizers share one loop and differ in a flag that makes any-of matching step by character or
 * by byte. The key/value functions share another loop, which searches for one whole separator.
 */
#include "SRC/StringTokenizer.h"

namespace {

// The length of the UTF-8 character that starts at `at`; 1 for a byte that
// starts none.
std::size_t CharLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Continuation bytes and the invalid leads C0, C1 and F5 upwards count as single bytes; E4 gives
  // 3.
  const std::size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
  // A sequence cut off by the end of the text counts as single bytes, which keeps the loop below
  // within bounds.
  if (length == 1 || at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return length;
}

// With `characters`, the first character at or after `from` that is one of
// the delimiter's characters; else the first such byte. Gives its length.
std::size_t FindAnyOf(std::string_view text, std::string_view set, std::size_t from, bool characters,
                      std::size_t* length) {
  *length = 1;
  if (!characters) return text.find_first_of(set, from);
  for (std::size_t at = from; at < text.size();) {
    const std::size_t n = CharLength(text, at);
    const std::string_view character = text.substr(at, n);
    for (std::size_t s = 0; s < set.size();) {
      const std::size_t m = CharLength(set, s);
      // Comparing whole characters keeps a delimiter E3 80 82 from matching another character that
      // merely contains the byte 80.
      if (set.substr(s, m) == character) {
        *length = n;
        return at;
      }
      s += m;
    }
    at += n;
  }
  return std::string_view::npos;
}

std::size_t SplitPieces(std::string_view text, std::string_view separator, bool skipEmpty,
                        std::initializer_list<std::string*> outputs) {
  // An empty separator would match at `position` without moving it forward.
  if (text.empty() || outputs.size() == 0 || !*outputs.begin() || separator.empty()) return 0;
  std::size_t stored = 0;
  auto output = outputs.begin();
  // A null output ends the cutting like the end of the list. With `<=`, "a=" still yields an empty
  // second piece unless empties are skipped.
  for (std::size_t position = 0; position <= text.size() && output != outputs.end() && *output;) {
    std::size_t found = text.find(separator, position);
    if (found == std::string_view::npos) found = text.size();
    if (found > position || !skipEmpty) {
      (*output)->assign(text.substr(position, found - position));
      ++output;
      ++stored;
    }
    if (found == text.size()) break;
    position = found + separator.size();
  }
  return stored;
}

// Gives an empty string from 0x110000 upwards, which makes SplitPieces return 0.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+FF0C becomes EF BC 8C here.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

std::size_t CStringTokenizerA::Split(std::string_view text, std::string_view delimiters, bool anyOf,
                                     bool skipEmpty) {
  m_source.assign(text);
  m_delimiters.assign(delimiters);
  m_anyOf = anyOf;
  m_skipEmpty = skipEmpty;
  Tokenize(false);
  return m_tokens.size();
}

// Hides the base Split, which is not virtual: a call through a CStringTokenizerA reference cuts at
// bytes.
std::size_t CStringTokenizer::Split(std::string_view text, std::string_view delimiters, bool anyOf,
                                    bool skipEmpty) {
  m_source.assign(text);
  m_delimiters.assign(delimiters);
  m_anyOf = anyOf;
  m_skipEmpty = skipEmpty;
  Tokenize(true);
  return m_tokens.size();
}

void CStringTokenizerA::Tokenize(bool characters) {
  m_tokens.clear();
  const std::string_view text(m_source);
  if (text.empty() || m_delimiters.empty()) return;
  std::size_t position = 0;
  while (position <= text.size()) {
    // Stays as it is for a whole delimiter; FindAnyOf overwrites it with the matched character's
    // length.
    std::size_t length = m_delimiters.size();
    std::size_t found = m_anyOf ? FindAnyOf(text, m_delimiters, position, characters, &length)
                                : text.find(m_delimiters, position);
    if (found == std::string_view::npos) found = text.size();
    if (found > position || !m_skipEmpty) m_tokens.emplace_back(text.substr(position, found - position));
    // "2,,3" is cut from 0, 2 and 3; after the last piece this passes the text's size and ends the
    // loop.
    position = found + length;
  }
}

std::size_t SplitKeyValue(std::string_view text, char32_t separator, bool skipEmpty,
                          std::initializer_list<std::string*> outputs) {
  return SplitPieces(text, Utf8Of(separator), skipEmpty, outputs);
}

std::size_t SplitKeyValueA(std::string_view text, char separator, bool skipEmpty,
                           std::initializer_list<std::string*> outputs) {
  return SplitPieces(text, std::string_view(&separator, 1), skipEmpty, outputs);
}
