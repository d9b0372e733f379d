#pragma once
// The dictionary translation of one run of page text ("汉化"), without the
// page: the run is cut into segments at punctuation, each segment into words
// at blanks and line breaks, and runs of up to four plain (ASCII) words are
// looked up as phrases, the longest first. The editor page's script hands the
// runs over and applies what comes back; the HTML that replaces a phrase is
// the page's own ("HanhuaContent").

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class MedicalDictionary;

// The meaning of a phrase, or nothing when the dictionary does not hold it.
using PhraseLookup = std::function<std::optional<std::string>(std::string_view phrase)>;
// The HTML that replaces a phrase with its meaning, or nothing to keep it.
using PhraseReplacement = std::function<std::optional<std::string>(std::string_view phrase, std::string_view meaning)>;

// Phrases of more words than this are never looked up.
constexpr int kMaxPhraseWords = 4;

// Translates the UTF-8 text of one run; true (and `text` replaced) when at
// least one phrase was replaced.
bool TranslateText(std::string& text, const PhraseLookup& lookup, const PhraseReplacement& replace);

// One segment (text between punctuation); true when a phrase was replaced.
bool TranslateSegment(std::string& segment, const PhraseLookup& lookup, const PhraseReplacement& replace);

// The dictionary's meaning of a phrase: an exact lookup ignoring case that
// accepts any case, the first hit's line after its first tab (the whole line
// when it has none).
std::optional<std::string> LookupMeaning(MedicalDictionary& dictionary, std::string_view phrase);
