#pragma once
// The main program's command line: a database file to open or a ".ris" or
// ".ral" file to import, or the switch that registers or unregisters the
// automation server ("/Register" or "/Regserver", "/Unregister" or
// "/Unregserver"; '-' works as well as '/', letter case does not matter).
// Other arguments that begin with '-' are ignored; one that begins with '/'
// and is none of those switches is an absolute path.

#include <string>
#include <vector>

struct FolivexCommandLine {
  enum class Action { kNone, kOpenFile, kRegister, kUnregister };
  Action action = Action::kNone;
  std::string file;
  // The file is an import file, handed to the main frame once it is up,
  // instead of a database to open.
  bool importFile = false;
};

// `arguments` without the program's own name.
FolivexCommandLine ParseFolivexCommandLine(const std::vector<std::string>& arguments);
