/*
 * Finds neighbouring programs from the paths their profiles record, and the banner's link from an
 * ini file. Each lookup goes from the most specific source to a fallback, and a program path is
 * returned only after IsExecutableFile has accepted it. An empty path means nothing was found.
 */
#include "Folivex/shell/frame/SiblingPrograms.h"

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "Folivex/shell/frame/LeftViewBanner.h"
#include "Platform/PrivateProfile.h"
#include "Platform/Profile.h"

namespace SiblingPrograms {
namespace {

constexpr const char* kCompany = "Brambly";
// The profile reads at most this much of a path, as the installers write it.
constexpr std::size_t kPathBuffer = 256;
constexpr std::size_t kUrlBuffer = 256;

std::string AppPath(const char* application, const char* section) {
  std::string path = Platform::Profile(kCompany, application).GetProfileString(section, "apppath");
  // A path over the limit is dropped whole, since a cut one could name another file; exactly 256
  // bytes still pass.
  if (path.size() > kPathBuffer) path.clear();
  return path;
}

// Both tests are needed, as a folder usually has the execute bit too. The error_code overload
// turns a failed lookup into false instead of an exception.
bool IsExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

std::filesystem::path ProgramInFolder(const std::string& folder) {
  if (folder.empty()) return {};
  for (const char* name : {"Lexiboro.exe", "Lexiboro"}) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::filesystem::path FindInPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string_view folders(path);
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    // Without a colon the position is npos, and substr then takes the whole rest as the last
    // folder.
    const std::string_view folder = folders.substr(0, colon);
    // An empty PATH entry means the current folder by convention; it is skipped here.
    if (!folder.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(folder) / name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace

std::filesystem::path ClientProgram() {
  // This "apppath" is the program file itself, while the dictionary's is a folder.
  const std::string path = AppPath("Quillet", "Quillet");
  return !path.empty() && IsExecutableFile(path) ? std::filesystem::path(path) : std::filesystem::path();
}

std::filesystem::path DictionaryProgram() {
  for (const char* version : {"Lexiboro 2011", "Lexiboro 2008"}) {
    const std::filesystem::path program = ProgramInFolder(AppPath(version, version));
    // A recorded folder without the program does not end the search; the next version is tried.
    if (!program.empty()) return program;
  }
  return FindInPath("Lexiboro");
}

std::string BannerLink(const std::filesystem::path& programFolder) {
  const std::filesystem::path file = programFolder / "Private" / "fvxbanner.ini";
  std::error_code error;
  std::string address;
  if (std::filesystem::is_regular_file(file, error))
    address = GetPrivateProfileString("Weburl", "MainUrl", "", kUrlBuffer, file);
  return address.empty() ? LeftViewBanner::PortalAddress() : address;
}

}  // namespace SiblingPrograms
