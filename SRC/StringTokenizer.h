#pragma once
// CStringTokenizer: cuts a text into tokens, either at every character of a
// set of delimiters (lists such as "2,3,4" or element paths) or at a whole
// delimiter text. Callers read the tokens after a split.
//
//   CStringTokenizer tokenizer;
//   tokenizer.Split("2,,3", ",", true, true);  // "2", "3"
//
// Text is UTF-8; with any-of each byte of the delimiters is one delimiter,
// so the set holds ASCII characters only.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CStringTokenizer {
 public:
  // Replaces the tokens by those of `text`; returns their number. An empty
  // text or an empty delimiter gives none; a text without a delimiter is one
  // token; a delimiter at the end leaves an empty last token unless
  // `skipEmpty`.
  std::size_t Split(std::string_view text, std::string_view delimiters, bool anyOf = true, bool skipEmpty = true);

  const std::vector<std::string>& Tokens() const { return tokens_; }

 private:
  std::vector<std::string> tokens_;
};
