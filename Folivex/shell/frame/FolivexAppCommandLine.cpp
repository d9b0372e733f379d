/*
 * Reduces the argument list to one action, one file and an import flag in a single pass; the flag
 * waits until the loop has settled the action.
 */
#include "Folivex/shell/frame/FolivexAppCommandLine.h"

#include "Folivex/shell/database/StartDatabaseChoice.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter keeps UTF-8 bytes above 127 from reaching tolower as negative
  // values, which is undefined.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

}  // namespace

FolivexCommandLine ParseFolivexCommandLine(const std::vector<std::string>& arguments) {
  FolivexCommandLine line;
  for (const std::string& argument : arguments) {
    const std::string name = argument.size() > 1 ? Lower(std::string_view(argument).substr(1)) : std::string();
    // A '/' also begins every absolute path here: only the known switches
    // count as switches then.
    const bool dash = argument.size() > 1 && argument[0] == '-';
    const bool slash = argument.size() > 1 && argument[0] == '/';
    if ((dash || slash) && (name == "register" || name == "regserver")) {
      line.action = FolivexCommandLine::Action::kRegister;
    } else if ((dash || slash) && (name == "unregister" || name == "unregserver")) {
      line.action = FolivexCommandLine::Action::kUnregister;
    } else if (!dash && line.file.empty() && !argument.empty()) {
      // The first file is kept and later ones are dropped. A switch outranks a file in either
      // order: "a.ris /register" ends as kRegister, so importFile stays false.
      line.file = argument;
      if (line.action == FolivexCommandLine::Action::kNone) line.action = FolivexCommandLine::Action::kOpenFile;
    }
  }
  line.importFile = line.action == FolivexCommandLine::Action::kOpenFile && IsImportFileName(line.file);
  return line;
}
