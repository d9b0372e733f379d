/*
 * Works out what the start-up screen shows: a list of pictures and programs, their interval, and
 * an optional film. The values come from an ini file under the program folder; without that file,
 * the welcome picture alone is offered if it exists. Reading also writes, since it clears the
 * first-run flag and advances the loop counter, so a second call can give a different result.
 */
#include "Folivex/shell/FolivexAppSplash.h"

#include <cstdio>
#include <string>
#include <system_error>

#include <strings.h>
#include <unistd.h>

#include "Folivex/shell/ProgramFileLookup.h"
#include "Platform/PrivateProfile.h"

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

std::string LogoKey(int number) {
  char key[32];
  std::snprintf(key, sizeof key, "logo%d", number);
  return key;
}

// An empty name or a missing file adds nothing, so the list can be shorter than the configured
// count, or empty. The execute permission, not the extension, decides between program and picture.
void AddLogo(Settings& settings, const std::filesystem::path& programFolder, const std::string& value) {
  if (value.empty()) return;
  const std::filesystem::path path = FindFileIgnoringCase(programFolder, value);
  if (!IsFile(path)) return;
  settings.items.push_back({path, IsProgram(path) ? kWelcomeProgram : kWelcomePicture});
}

}  // namespace

Settings ReadSettings(const std::filesystem::path& programFolder) {
  Settings settings;
  const std::filesystem::path file = FindFileIgnoringCase(programFolder, "Private\\fvxbanner.ini");
  if (!IsFile(file)) {
    const std::filesystem::path welcome = FindFileIgnoringCase(programFolder, "Face\\Welcome.bmp");
    if (IsFile(welcome)) settings.items.push_back({welcome, kWelcomePicture});
    return settings;
  }

  settings.interval = GetPrivateProfileInt("Splash", "Interval", 5000, file);
  const int count = GetPrivateProfileInt("Splash", "count", 1, file);
  const std::string mode = GetPrivateProfileString("Splash", "Mode", "", file);
  const int current = GetPrivateProfileInt("Splash", "current", 1, file);

  // Cleared as soon as it is read, so the film is requested for one start only.
  if (GetPrivateProfileInt("Video", "FirstRun", 0, file) != 0) {
    settings.runFilm = true;
    WritePrivateProfileString("Video", "FirstRun", "0", file);
  }
  settings.filmInterval = GetPrivateProfileInt("Video", "Interval", -1, file);
  const std::string film = GetPrivateProfileString("Video", "Path", "", kNameBuffer, file);
  if (!film.empty()) settings.filmCommand = FindFileIgnoringCase(programFolder, film);

  if (strcasecmp(mode.c_str(), "loop") == 0) {
    AddLogo(settings, programFolder, GetPrivateProfileString("Splash", LogoKey(current), "", kNameBuffer, file));
    // With a count of 3, current 1 shows logo1 and stores 2, while current 3 shows logo3 and
    // stores 1. The counter advances even if the logo was missing, so the next start tries another
    // one.
    const int next = current >= count ? 1 : current + 1;
    WritePrivateProfileString("Splash", "current", std::to_string(next), file);
  } else {
    for (int number = 1; number <= count; ++number)
      AddLogo(settings, programFolder, GetPrivateProfileString("Splash", LogoKey(number), "", kNameBuffer, file));
  }
  return settings;
}

}  // namespace FolivexAppSplash
