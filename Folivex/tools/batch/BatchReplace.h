#pragma once
// The text replacements of the batch replace: every occurrence of a find
// text F in a field's text T, left to right without overlap, replaced by R;
// the characters of T outside the occurrences stay exactly as they were,
// their letter case included. A blank is the space character (U+0020).
//
// Ignoring blanks, an occurrence starts at a character of T that is not a
// blank and equals the first character of F; the further characters of F
// are compared with the further characters of T that are not blanks, and
// the occurrence runs from its first to its last compared character, blanks
// inside it included. A run that the end of T cuts off is no occurrence.
//
// Whole word: an occurrence counts only where a blank or the start of T
// stands before it and a blank or the end of T after it. It is not offered
// together with ignoring blanks (the dialog keeps the two apart); given
// both, the run found with blanks skipped must stand between blanks.

#include <string>
#include <string_view>

struct ReplaceOptions {
  bool matchCase = false;
  bool ignoreBlanks = false;
  bool wholeWord = false;
};

// The new text by the options; T unchanged when F is empty.
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replace,
                        const ReplaceOptions& options);

// The four matchings without whole word.
std::string ReplaceMatchCase(std::string_view text, std::string_view find, std::string_view replace);
std::string ReplaceNoCase(std::string_view text, std::string_view find, std::string_view replace);
std::string ReplaceIgnoringBlanks(std::string_view text, std::string_view find, std::string_view replace);
std::string ReplaceIgnoringBlanksNoCase(std::string_view text, std::string_view find, std::string_view replace);

// Whether the text holds a blank: such a find text is matched as typed,
// neither as a whole word nor with blanks skipped.
bool HasBlank(std::string_view text);
