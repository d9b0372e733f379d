#include "Platform/ProgramFolder.h"

#include <cstdlib>
#include <system_error>

namespace Platform {

std::filesystem::path GetExecutablePath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::filesystem::path GetProgramFolder() {
  if (const char* home = std::getenv("FOLIVEX_HOME"); home && *home) {
    std::filesystem::path folder(home);
    if (folder.has_filename()) return folder;
    return folder.parent_path();
  }
  return GetExecutablePath().parent_path();
}

std::filesystem::path RelativeDataPath(std::string_view relative) {
  std::string rel(relative);
  for (char& c : rel)
    if (c == '\\') c = '/';
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  return rel;
}

std::filesystem::path ProgramPath(std::string_view relative) { return GetProgramFolder() / RelativeDataPath(relative); }

std::string GetExecutableBaseName() { return GetExecutablePath().stem().string(); }

}  // namespace Platform
