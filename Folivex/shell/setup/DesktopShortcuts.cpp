#include "Folivex/shell/setup/DesktopShortcuts.h"

#include "Platform/AtomicFile.h"
#include "Platform/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace {

// The Exec rules: an argument in double quotes, where '"', '`', '$' and '\'
// are escaped with a backslash and a literal '%' is written twice; then the
// string rule of every value, which doubles each backslash again.
std::string ExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

ShortcutFolders ShortcutFolders::FromEnvironment(const std::filesystem::path& desktop) {
  return ShortcutFolders{Platform::BaseFolder(Platform::UserFolder::kSettings) / "autostart", desktop,
                         Platform::BaseFolder(Platform::UserFolder::kData) / "applications"};
}

const std::filesystem::path& ShortcutFolders::Of(ShortcutPlace place) const {
  switch (place) {
    case ShortcutPlace::Autostart: return autostart;
    case ShortcutPlace::Desktop: return desktop;
    default: return applications;
  }
}

std::string ShortcutFileName(std::uint16_t installLanguage) {
  return installLanguage == 2052 ? "医学Folivex.desktop" : "Folivex.desktop";
}

std::string DesktopEntryText(const std::filesystem::path& program) {
  // A line break in a file name cannot be written into a value: it is
  // written as the escape the format has for it.
  std::string exec = ExecArgument(program.string());
  for (std::size_t at = 0; (at = exec.find('\n', at)) != std::string::npos; at += 2) exec.replace(at, 1, "\\n");
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Folivex\n"
         "Comment=医学Folivex快捷方式\n"
         "Exec=" + exec + "\n";
}

CDesktopShortcuts::CDesktopShortcuts(ShortcutFolders folders, std::uint16_t installLanguage,
                                     std::filesystem::path program)
    : folders_(std::move(folders)), fileName_(ShortcutFileName(installLanguage)), program_(std::move(program)) {}

std::filesystem::path CDesktopShortcuts::PathOf(ShortcutPlace place) const { return folders_.Of(place) / fileName_; }

bool CDesktopShortcuts::Exists(ShortcutPlace place) const {
  std::error_code error;
  return std::filesystem::exists(PathOf(place), error);
}

bool CDesktopShortcuts::Write(ShortcutPlace place) const { return WriteDesktopEntry(PathOf(place), program_).empty(); }

std::string WriteDesktopEntry(const std::filesystem::path& target, const std::filesystem::path& program) {
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  // A replaced shortcut keeps its mode; a desktop starts only an entry its
  // owner may run.
  errno = 0;
  if (!Platform::ReplaceFileAtomically(target, DesktopEntryText(program)))
    return std::error_code(errno ? errno : EIO, std::generic_category()).message();
  std::filesystem::permissions(target, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add, error);
  return {};
}

void CDesktopShortcuts::Remove(ShortcutPlace place) const {
  std::error_code error;
  std::filesystem::remove(PathOf(place), error);
  if (place == ShortcutPlace::Autostart)
    std::filesystem::remove(folders_.autostart / (program_.filename().string() + ".desktop"), error);
}
