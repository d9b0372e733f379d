#pragma once
// The program folder: the base of every relative data path ("\Config.xml",
// "\DB\Reference.fvd"). It is the folder of the running program, so that a built
// tree or an installed copy runs in place, unless FOLIVEX_HOME names another.

#include <filesystem>
#include <string>

namespace Platform {

// The program folder without a trailing separator.
std::filesystem::path GetProgramFolder();

// The program folder followed by a relative data path. Backslashes in the
// relative path are taken as separators, so the Windows-style names of the
// data files ("DB\Reference.fvd") can be used as they are.
std::filesystem::path ProgramPath(std::string_view relative);
// The relative path alone, with '/' separators and no leading one.
std::filesystem::path RelativeDataPath(std::string_view relative);

// The running program's file name without folder and extension ("Folivex").
std::string GetExecutableBaseName();

// The running program's full path.
std::filesystem::path GetExecutablePath();

}  // namespace Platform
