// Text of web pages and forms cut by the tokenizers, name=value segments and
// address queries: whatever the text, the segments stay inside it and give
// the text back, and an encoded form value holds only its safe characters.
// The first byte picks the flags, the text up to the first 0x01 byte is the
// delimiter, the rest the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "SRC/StringTokenizer.h"
#include "SRC/UrlQuery.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

template <class Tokenizer>
void CheckTokenizer(std::string_view text, std::string_view delimiters, bool anyOf, bool skipEmpty) {
  Tokenizer tokenizer;
  const std::size_t count = tokenizer.Split(text, delimiters, anyOf, skipEmpty);
  Check(count == tokenizer.Tokens().size());
  std::size_t total = 0;
  for (const std::string& token : tokenizer.Tokens()) {
    Check(!skipEmpty || !token.empty());
    Check(text.find(token) != std::string_view::npos);
    if (!anyOf) Check(token.find(delimiters) == std::string::npos);
    total += token.size();
  }
  Check(total <= text.size());
  if (!anyOf && !skipEmpty && !text.empty() && !delimiters.empty()) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) joined += (i ? std::string(delimiters) : "") + tokenizer.Tokens()[i];
    Check(joined == text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = rest.find('\x01');
  const std::string_view delimiters = cut == std::string_view::npos ? std::string_view(",") : rest.substr(0, cut);
  const std::string_view text = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
  const bool anyOf = flags & 1, skipEmpty = flags & 2;

  CheckTokenizer<CStringTokenizer>(text, delimiters, anyOf, skipEmpty);
  CheckTokenizer<CStringTokenizerA>(text, delimiters, anyOf, skipEmpty);

  std::string name, value, third;
  const char separator = delimiters.empty() ? '=' : delimiters[0];
  const std::size_t segments = SplitKeyValueA(text, separator, skipEmpty, {&name, &value, &third});
  Check(segments <= 3);
  if (segments >= 1) Check(text.find(name) != std::string_view::npos);
  std::string wideName, wideValue;
  SplitKeyValue(text, static_cast<unsigned char>(separator), true, {&wideName, &wideValue});

  const std::string found = GetUrlQueryValue(text, delimiters);
  Check(found.size() <= text.size());
  Check(found.find('&') == std::string::npos);

  const std::string encoded = UrlEncodeFormValue(text);
  Check(encoded.size() >= text.size() && encoded.size() <= text.size() * 3);
  for (const char c : encoded)
    Check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_' || c == '~' || c == '+' || c == '%');
  return 0;
}
