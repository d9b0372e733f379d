#include "Folivex/shell/frame/LeftViewBanner.h"

#include <cstdio>
#include <system_error>

#include "Folivex/ui/ProgramFileLookup.h"
#include "Platform/PrivateProfile.h"
#include "SRC/ServiceAddress.h"

namespace LeftViewBanner {
namespace {

// The buffers the settings file was written for.
constexpr std::size_t kNameBuffer = 128;
constexpr std::size_t kTipBuffer = 60;

// The file's names were written for a file system that ignores case.
std::filesystem::path Below(const std::filesystem::path& programFolder, const std::string& relative) {
  return FindFileIgnoringCase(programFolder, relative);
}

std::string Key(const char* name, int number) {
  char key[32];
  std::snprintf(key, sizeof key, "%s%d", name, number);
  return key;
}

// Web addresses are kept as they are; anything else names a file of the
// installation. An empty value links nowhere rather than to the program
// folder itself.
std::string Link(const std::filesystem::path& programFolder, const std::string& url) {
  if (url.empty()) return url;
  if (url.starts_with("http://") || url.starts_with("https://")) return url;
  return Below(programFolder, url).string();
}

}  // namespace

std::string PortalAddress() { return GetServiceBase() + "/"; }

Settings ReadSettings(const std::filesystem::path& programFolder) {
  Settings settings;
  const std::filesystem::path file = programFolder / "Private" / "fvxbanner.ini";
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    settings.items.push_back({Below(programFolder, "face\\Banner.bmp"), PortalAddress(), PortalAddress(), 0, 0});
    return settings;
  }
  settings.interval = GetPrivateProfileInt("Banner", "Interval", 0, file);
  const int count = GetPrivateProfileInt("Banner", "count", 1, file);
  for (int i = 1; i <= count; ++i) {
    const std::string banner = GetPrivateProfileString("Banner", Key("banner", i), "", kNameBuffer, file);
    if (banner.empty()) continue;
    Item item;
    item.file = Below(programFolder, banner);
    if (!std::filesystem::is_regular_file(item.file, error)) continue;
    item.link = Link(programFolder, GetPrivateProfileString("Banner", Key("url", i), "", kNameBuffer, file));
    item.tip = GetPrivateProfileString("Banner", Key("tip", i), "", kTipBuffer, file);
    item.movieHeight = GetPrivateProfileInt("Banner", Key("flashheight", i), 60, file);
    item.movieWidth = GetPrivateProfileInt("Banner", Key("flashwidth", i), 260, file);
    settings.items.push_back(item);
  }
  return settings;
}

}  // namespace LeftViewBanner
