#include "Folivex/recordview/translation/TranslateText.h"

#include <vector>

#include "Folivex/recordview/translation/MedicalDictionary.h"

namespace {

constexpr std::string_view kSegmentSeparators = ",.:;()*?/[]";
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// Length of the word separator at `at` (blank, CR, LF, tab, no-break space), 0
// when there is none.
std::size_t SeparatorAt(std::string_view text, std::size_t at) {
  const char c = text[at];
  if (c == ' ' || c == '\r' || c == '\n' || c == '\t') return 1;
  return text.substr(at, kNoBreakSpace.size()) == kNoBreakSpace ? kNoBreakSpace.size() : 0;
}

struct Word {
  std::size_t start;
  std::size_t end;
  bool plain;  // every character below U+007F
};

std::vector<Word> SplitWords(std::string_view text) {
  std::vector<Word> words;
  std::size_t at = 0;
  while (at < text.size()) {
    if (const std::size_t n = SeparatorAt(text, at)) {
      at += n;
      continue;
    }
    Word word{at, at, true};
    while (at < text.size() && SeparatorAt(text, at) == 0) {
      if (static_cast<unsigned char>(text[at]) >= 0x7F) word.plain = false;
      ++at;
    }
    word.end = at;
    words.push_back(word);
  }
  return words;
}

}  // namespace

bool TranslateSegment(std::string& segment, const PhraseLookup& lookup, const PhraseReplacement& replace) {
  const std::string_view text(segment);
  const std::vector<Word> words = SplitWords(text);
  std::string out;
  bool replaced = false;
  std::size_t copied = 0;  // end of the text already in `out`
  for (std::size_t w = 0; w < words.size();) {
    std::size_t taken = 0;  // words replaced as one phrase
    if (words[w].plain) {
      std::size_t count = 0;
      while (w + count < words.size() && count < static_cast<std::size_t>(kMaxPhraseWords) && words[w + count].plain)
        ++count;
      for (; count > 0 && taken == 0; --count) {
        // Joined by single blanks whatever stood between the words.
        std::string phrase;
        for (std::size_t i = w; i < w + count; ++i) {
          if (i > w) phrase += ' ';
          phrase += text.substr(words[i].start, words[i].end - words[i].start);
        }
        const std::optional<std::string> meaning = lookup(phrase);
        if (!meaning) continue;
        const std::optional<std::string> html = replace(phrase, *meaning);
        if (!html) continue;
        out += text.substr(copied, words[w].start - copied);
        out += *html;
        copied = words[w + count - 1].end;
        taken = count;
        replaced = true;
      }
    }
    if (taken == 0) {
      out += text.substr(copied, words[w].end - copied);
      copied = words[w].end;
      taken = 1;
    }
    w += taken;
  }
  if (!replaced) return false;
  out += text.substr(copied);
  segment = std::move(out);
  return true;
}

bool TranslateText(std::string& text, const PhraseLookup& lookup, const PhraseReplacement& replace) {
  std::string out;
  bool changed = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(kSegmentSeparators, start), text.size());
    std::string segment = text.substr(start, end - start);
    changed |= TranslateSegment(segment, lookup, replace);
    out += segment;
    if (end == text.size()) break;
    out += text[end];
    start = end + 1;
  }
  if (changed) text = std::move(out);
  return changed;
}

std::optional<std::string> LookupMeaning(MedicalDictionary& dictionary, std::string_view phrase) {
  if (dictionary.LookupDictionary(phrase, MedicalDictionary::kExactMatch, true) == 0) return std::nullopt;
  std::string line;
  if (dictionary.ReadDictionaryHit(0, line) == 0) return std::nullopt;
  const std::size_t tab = line.find('\t');
  return tab == std::string::npos ? line : line.substr(tab + 1);
}
