#include "Folivex/shell/frame/FolivexAppSplash.h"

#include <charconv>
#include <cstdio>
#include <set>
#include <string>
#include <system_error>

#include <strings.h>
#include <unistd.h>

#include "Folivex/ui/ProgramFileLookup.h"
#include "Platform/PrivateProfile.h"
#include "Platform/UserFolders.h"

namespace FolivexAppSplash {
namespace {

// The settings file keeps its names in buffers of 64 characters.
constexpr std::size_t kNameBuffer = 64;

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// What a shell would start rather than open.
bool IsProgram(const std::filesystem::path& path) { return access(path.c_str(), X_OK) == 0; }

std::string LogoKey(int number) { return "logo" + std::to_string(number); }

// The splash's settings file, spelt as it is found. The splash keeps its
// state in it ("current", "FirstRun"): in the user's copy, as an installed
// program folder is read-only and shared by the machine's users.
Platform::UserCopy SettingsFile(const std::filesystem::path& programFolder) {
  const std::filesystem::path found = FindFileIgnoringCase(programFolder, "Private\\fvxbanner.ini");
  return Platform::UserCopyOf(found.lexically_relative(programFolder).string(), programFolder);
}

void WriteState(const Platform::UserCopy& file, const char* section, const char* key, const std::string& value) {
  if (file.MakeUserFile()) WritePrivateProfileString(section, key, value, file.user);
}

void AddLogo(Settings& settings, const std::filesystem::path& programFolder, const std::string& value) {
  if (value.empty()) return;
  const std::filesystem::path path = FindFileIgnoringCase(programFolder, value);
  if (!IsFile(path)) return;
  const bool program = IsProgram(path);
  // The splash starts only the installation's own programs.
  if (program && !IsInsideFolder(path, programFolder)) return;
  settings.items.push_back({path, program ? kWelcomeProgram : kWelcomePicture});
}

}  // namespace

Settings ReadSettings(const std::filesystem::path& programFolder) {
  Settings settings;
  const Platform::UserCopy settingsFile = SettingsFile(programFolder);
  const std::filesystem::path file = settingsFile.ForReading();
  if (!IsFile(file)) {
    const std::filesystem::path welcome = FindFileIgnoringCase(programFolder, "Face\\Welcome.bmp");
    if (IsFile(welcome)) settings.items.push_back({welcome, kWelcomePicture});
    return settings;
  }

  settings.interval = GetPrivateProfileInt("Splash", "Interval", 5000, file);
  const int count = GetPrivateProfileInt("Splash", "count", 1, file);
  const std::string mode = GetPrivateProfileString("Splash", "Mode", "", file);
  const int current = GetPrivateProfileInt("Splash", "current", 1, file);

  if (GetPrivateProfileInt("Video", "FirstRun", 0, file) != 0) {
    settings.runFilm = true;
    WriteState(settingsFile, "Video", "FirstRun", "0");
  }
  settings.filmInterval = GetPrivateProfileInt("Video", "Interval", -1, file);
  const std::string film = GetPrivateProfileString("Video", "Path", "", kNameBuffer, file);
  if (!film.empty() && IsInsideFolder(FindFileIgnoringCase(programFolder, film), programFolder))
    settings.filmCommand = FindFileIgnoringCase(programFolder, film);

  // The section is read once: "count" comes from the file and may be any
  // number, so the pictures are taken from the "logoN" keys that exist.
  std::set<int> logos;
  for (const auto& entry : GetPrivateProfileSection("Splash", file)) {
    const std::string& key = entry.first;
    if (key.size() <= 4 || strncasecmp(key.c_str(), "logo", 4) != 0) continue;
    int number = 0;
    const auto [end, error] = std::from_chars(key.data() + 4, key.data() + key.size(), number);
    if (error != std::errc() || end != key.data() + key.size() || number < 1 || number > count) continue;
    logos.insert(number);
  }

  if (strcasecmp(mode.c_str(), "loop") == 0) {
    if (logos.contains(current))
      AddLogo(settings, programFolder, GetPrivateProfileString("Splash", LogoKey(current), "", kNameBuffer, file));
    const int next = current >= count ? 1 : current + 1;
    WriteState(settingsFile, "Splash", "current", std::to_string(next));
  } else {
    for (int number : logos)
      AddLogo(settings, programFolder, GetPrivateProfileString("Splash", LogoKey(number), "", kNameBuffer, file));
  }
  return settings;
}

}  // namespace FolivexAppSplash
