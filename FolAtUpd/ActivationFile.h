#pragma once
// The per-user bus activation file of the server's name: with it, a call
// to the name starts the server program when it does not run. The
// registration switches write and remove it.

#include <filesystem>
#include <string>

namespace ActivationFile {

// "$XDG_DATA_HOME/dbus-1/services/<name>.service" (a relative or no
// XDG_DATA_HOME: "~/.local/share", see Platform::BaseFolder).
std::filesystem::path PathFor(const std::string& busName);
// The file's text; the program's path quoted so that blanks, quotes and
// backslashes in it start the same program. Throws std::invalid_argument
// for a path with a line break, which the file cannot hold.
std::string Text(const std::string& busName, const std::filesystem::path& program);
// Writes or removes the file; false with the reason in `error`. Removing a
// file that is not there succeeds.
bool Write(const std::string& busName, const std::filesystem::path& program, std::string& error);
bool Remove(const std::string& busName, std::string& error);

}  // namespace ActivationFile
