#pragma once
// Cutting texts into segments: CStringTokenizer for the program's text
// (UTF-8, cut at characters) and CStringTokenizerA for byte strings (cut at
// bytes), either at every character of a set of delimiters (lists such as
// "2,3,4" or element paths) or at a whole delimiter text; SplitKeyValue and
// SplitKeyValueA for name=value segments. Callers read the tokens after a
// split.
//
//   CStringTokenizer tokenizer;
//   tokenizer.Split("2,,3", ",", true, true);   // tokens "2", "3"
//   std::string name, value;
//   SplitKeyValue("TagName=td", U'=', true, {&name, &value});  // 2

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class CStringTokenizerA {
 public:
  // Replaces the texts, flags and tokens by those of `text`; returns the
  // number of tokens. An empty text or an empty delimiter gives none; a text
  // without a delimiter is one token; a delimiter at the end leaves an empty
  // last token unless `skipEmpty`. With `anyOf` each byte of `delimiters`
  // is a delimiter, else the whole text is one.
  std::size_t Split(std::string_view text, std::string_view delimiters, bool anyOf = true, bool skipEmpty = true);
  const std::vector<std::string>& Tokens() const { return m_tokens; }

  std::string m_source;
  std::string m_delimiters;
  std::vector<std::string> m_tokens;
  bool m_anyOf = true;
  bool m_skipEmpty = true;

 protected:
  // Cuts m_source by the members; the character length at `position`
  // (bytes here, a whole UTF-8 sequence in the text tokenizer) decides how
  // far an any-of delimiter reaches.
  void Tokenize(bool characters);
};

// The same for the program's text: with `anyOf` every character (not byte)
// of the delimiters is one, so Chinese punctuation can delimit too. Bytes
// that are no UTF-8 count as characters of their own.
class CStringTokenizer : public CStringTokenizerA {
 public:
  std::size_t Split(std::string_view text, std::string_view delimiters, bool anyOf = true, bool skipEmpty = true);
};

// Cuts `text` at `separator` into the outputs in turn: each non-empty segment
// fills the next output; empty segments are skipped (`skipEmpty`) or fill an
// output with nothing. Stops at the end of the text or of the outputs (the
// rest is ignored); returns the number of outputs filled. Outputs not
// reached keep their values. "a=b=c" at '=' into two gives "a", "b".
std::size_t SplitKeyValue(std::string_view text, char32_t separator, bool skipEmpty,
                          std::initializer_list<std::string*> outputs);
std::size_t SplitKeyValueA(std::string_view text, char separator, bool skipEmpty,
                           std::initializer_list<std::string*> outputs);
