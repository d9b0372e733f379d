// The batch tools' text work over field texts as imports leave them: any
// bytes, valid UTF-8 or not. The input is "flags T \0 F \0 R": the letter
// case rules and every replace option run over T, and what they must keep
// is checked: bytes that are no UTF-8 come back as they were, a rule that
// changes only ASCII letters keeps the length, and replacing F by itself
// with exact matching gives T back.

#include "Folivex/tools/batch/BatchReplace.h"
#include "Folivex/tools/batch/CaseRule.h"
#include "Folivex/tools/batch/CodePoints.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t first = input.find('\0');
  const std::string_view text = input.substr(0, first);
  std::string_view find;
  std::string_view replace;
  if (first != std::string_view::npos) {
    const std::string_view rest = input.substr(first + 1);
    const std::size_t second = rest.find('\0');
    find = rest.substr(0, second);
    if (second != std::string_view::npos) replace = rest.substr(second + 1);
  }

  if (FromCodePoints(ToCodePoints(text)) != text) std::abort();
  if (CapitalizeSentences(text).size() != text.size()) std::abort();
  for (int rule = kCaseWords; rule <= kCaseLower; ++rule) (void)ApplyCaseRule(text, static_cast<CaseRule>(rule));

  const ReplaceOptions options{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  (void)ReplaceText(text, find, replace, options);
  if (ReplaceText(text, find, find, {.matchCase = true}) != text) std::abort();
  return 0;
}
