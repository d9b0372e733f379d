#include "Folivex/tools/batch/CaseRule.h"

#include "Folivex/tools/batch/CodePoints.h"

namespace {

bool IsWordSeparator(char32_t c) { return c == U' ' || c == U',' || c == U'\t' || c == U'\n'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string CapitalizeWords(std::string_view text) {
  std::u32string chars = ToCodePoints(text);
  bool wordStart = true;
  for (char32_t& c : chars) {
    if (IsWordSeparator(c)) {
      wordStart = true;
    } else {
      if (wordStart) c = ToUpperChar(c);
      wordStart = false;
    }
  }
  return FromCodePoints(chars);
}

std::string CapitalizeFirstLetter(std::string_view text) {
  std::string out(text);
  // Bytes of multi-byte UTF-8 characters are never ASCII letters.
  for (char& c : out) {
    if (IsAsciiLetter(c)) {
      if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
      break;
    }
  }
  return out;
}

std::string CapitalizeSentences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (true) {
    const std::size_t stop = text.find('.');
    out += CapitalizeFirstLetter(text.substr(0, stop));
    if (stop == std::string_view::npos) break;
    out += '.';
    text.remove_prefix(stop + 1);
  }
  return out;
}

std::string ApplyCaseRule(std::string_view text, CaseRule rule) {
  switch (rule) {
    case kCaseWords:
      return CapitalizeWords(text);
    case kCaseSentences:
      return CapitalizeSentences(text);
    case kCaseUpper:
    case kCaseLower: {
      std::u32string chars = ToCodePoints(text);
      for (char32_t& c : chars) c = rule == kCaseUpper ? ToUpperChar(c) : ToLowerChar(c);
      return FromCodePoints(chars);
    }
  }
  return std::string(text);
}
