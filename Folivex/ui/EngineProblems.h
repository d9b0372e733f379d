#pragma once
// The database engine's problems in the user's words. The engine reports in
// its own (English) words, which the log keeps; a box the user reads says
// the same problem in Chinese, with the name the engine named:
//
//   EngineProblem("no such column: zzqxw").text  ->  没有“zzqxw”这个字段
//
// A text that is no engine problem this knows comes back as it is.

#include <string>
#include <string_view>

struct EngineProblemWords {
  std::string text;
  // Whether the problem lies in the statement's own words (a name it does
  // not know, a syntax error), as in an expression the user typed, rather
  // than in the database or the machine.
  bool inStatement = false;
};

EngineProblemWords EngineProblem(std::string_view problem);
