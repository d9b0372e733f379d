#include "Folivex/tools/batch/BatchReplace.h"

#include "Folivex/tools/batch/CodePoints.h"

namespace {

constexpr char32_t kBlank = U' ';

class Matcher {
 public:
  Matcher(std::u32string_view text, std::u32string_view find, const ReplaceOptions& options)
      : text_(text), find_(find), options_(options) {}

  // The end of the occurrence that starts at `start`, or 0 when none does.
  std::size_t MatchAt(std::size_t start) const {
    std::size_t end = options_.ignoreBlanks ? MatchSkippingBlanks(start) : MatchAsWritten(start);
    if (end == 0 || !options_.wholeWord) return end;
    const bool before = start == 0 || text_[start - 1] == kBlank;
    const bool after = end == text_.size() || text_[end] == kBlank;
    return before && after ? end : 0;
  }

 private:
  bool Equal(char32_t a, char32_t b) const {
    return options_.matchCase ? a == b : ToLowerChar(a) == ToLowerChar(b);
  }

  std::size_t MatchAsWritten(std::size_t start) const {
    if (text_.size() - start < find_.size()) return 0;
    for (std::size_t k = 0; k < find_.size(); ++k)
      if (!Equal(text_[start + k], find_[k])) return 0;
    return start + find_.size();
  }

  std::size_t MatchSkippingBlanks(std::size_t start) const {
    if (text_[start] == kBlank || !Equal(text_[start], find_[0])) return 0;
    std::size_t j = start + 1;
    for (std::size_t k = 1; k < find_.size(); ++k, ++j) {
      while (j < text_.size() && text_[j] == kBlank) ++j;
      if (j == text_.size() || !Equal(text_[j], find_[k])) return 0;
    }
    return j;
  }

  std::u32string_view text_;
  std::u32string_view find_;
  ReplaceOptions options_;
};

}  // namespace

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replace,
                        const ReplaceOptions& options) {
  if (find.empty() || text.empty()) return std::string(text);
  const std::u32string t = ToCodePoints(text);
  const std::u32string f = ToCodePoints(find);
  const std::u32string r = ToCodePoints(replace);
  const Matcher matcher(t, f, options);
  std::u32string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    if (const std::size_t end = matcher.MatchAt(i)) {
      out += r;
      i = end;
    } else {
      out += t[i++];
    }
  }
  return FromCodePoints(out);
}

std::string ReplaceMatchCase(std::string_view text, std::string_view find, std::string_view replace) {
  return ReplaceText(text, find, replace, {.matchCase = true});
}

std::string ReplaceNoCase(std::string_view text, std::string_view find, std::string_view replace) {
  return ReplaceText(text, find, replace, {});
}

std::string ReplaceIgnoringBlanks(std::string_view text, std::string_view find, std::string_view replace) {
  return ReplaceText(text, find, replace, {.matchCase = true, .ignoreBlanks = true});
}

std::string ReplaceIgnoringBlanksNoCase(std::string_view text, std::string_view find, std::string_view replace) {
  return ReplaceText(text, find, replace, {.ignoreBlanks = true});
}

bool HasBlank(std::string_view text) { return text.find(' ') != std::string_view::npos; }
