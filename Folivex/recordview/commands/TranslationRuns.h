#pragma once
// What the record page's translation script ("translate.js") and the
// program hand each other: the page reads the text runs of the elements to
// translate (the text between two tags) and answers them as JSON; the
// program translates each run with the dictionary and sends back, as JSON,
// the HTML that replaces the runs that changed.
//
// Only the phrases the page's own "HanhuaContent" turned into HTML stay
// HTML: the rest of a run is record text and goes back escaped, so a title
// holding markup cannot put it into the page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Folivex/recordview/translation/TranslateText.h"

struct TextRuns {
  struct Element {
    int index = 0;  // place in the page's list of elements
    std::vector<std::string> runs;
  };
  bool selection = false;  // the runs lie inside the page's selection
  std::vector<Element> elements;
};

// The page's answer; nothing when it is not of that form. Runs that are not
// valid UTF-8 are read as empty.
std::optional<TextRuns> ParseTextRuns(std::string_view json);

// Translates every run; the replacements as the page takes them (empty
// when no run changed). `changed` receives the places of the elements that
// changed.
std::string TranslateRuns(const TextRuns& runs, const PhraseLookup& lookup, const PhraseReplacement& replace,
                          std::vector<int>* changed = nullptr);


// Reads a JSON array of texts (the page's "TranslationTexts"); nothing when
// it is not one.
std::optional<std::vector<std::string>> ParseTextList(std::string_view json);
// Writes texts as a JSON array.
std::string WriteTextList(const std::vector<std::string>& texts);
// Reads a JSON array of whole numbers (the places "TranslationRestore"
// answers); entries that are not whole numbers are left out.
std::vector<int> ParseIndexList(std::string_view json);
