#include "FolAtUpd/ActivationFile.h"

#include "Platform/AtomicFile.h"
#include "Platform/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace ActivationFile {
namespace {

// Single quotes take everything literally; a quote itself is closed,
// escaped and opened again, as the bus's command-line parser reads it.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::filesystem::path PathFor(const std::string& busName) {
  return Platform::BaseFolder(Platform::UserFolder::kData) / "dbus-1" / "services" / (busName + ".service");
}

std::string Text(const std::string& busName, const std::filesystem::path& program) {
  const std::string path = program.string();
  if (path.find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("the program's path holds a line break");
  return "[D-BUS Service]\nName=" + busName + "\nExec=" + Quoted(path) + "\n";
}

bool Write(const std::string& busName, const std::filesystem::path& program, std::string& error) {
  try {
    const std::string text = Text(busName, program);
    const std::filesystem::path file = PathFor(busName);
    std::filesystem::create_directories(file.parent_path());
    // The bus reads the file whenever a call names the server: it finds the
    // old one or the new one, never a part, and the mode the user gave it.
    errno = 0;
    if (!Platform::ReplaceFileAtomically(file, text))
      throw std::runtime_error("cannot write " + file.string() + ": " +
                               std::error_code(errno ? errno : EIO, std::generic_category()).message());
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

bool Remove(const std::string& busName, std::string& error) {
  std::error_code code;
  std::filesystem::remove(PathFor(busName), code);
  if (code) error = code.message();
  return !code;
}

}  // namespace ActivationFile
