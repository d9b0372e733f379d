#pragma once
// The database engine's problems in the user's words. The engine reports in
// its own (English) words, which the log keeps; a box the user reads says
// the same problem in Chinese, with the name the engine named:
//
//   EngineProblem("no such column: zzqxw").text  ->  没有“zzqxw”这个字段
//
// A text that is no engine problem this knows comes back as it is, marked
// unknown: a caller that knows the text came from the engine says it in a
// general Chinese text of its own (EngineWordsOnly tells the engine's words
// from a text the program made).

#include <string>
#include <string_view>

struct EngineProblemWords {
  std::string text;
  // Whether the problem lies in the statement's own words (a name it does
  // not know, a syntax error), as in an expression the user typed, rather
  // than in the database or the machine.
  bool inStatement = false;
  // Whether the text is the problem said in the user's words; false for a
  // text passed through as it came.
  bool known = false;
};

EngineProblemWords EngineProblem(std::string_view problem);

// Whether a text is in the engine's (English) words only: non-empty and
// plain ASCII, with no word of the program's own Chinese texts.
bool EngineWordsOnly(std::string_view text);
