#include "Folivex/ui/RightBanner.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "Folivex/ui/AdItems.h"
#include "Folivex/ui/ProgramFileLookup.h"
#include "Platform/PrivateProfile.h"

namespace RightBanner {
namespace {

constexpr const char* kSection = "Weburl";
// The buffers the settings file was written for.
constexpr std::size_t kModeBuffer = 256;
constexpr std::size_t kItemBuffer = 128;
// Every item is looked up in the file on its own: a count written wrongly
// (two billion) must not keep the page from opening.
constexpr int kMaxItems = 1000;

std::string Key(const char* name, int number) {
  char key[32];
  std::snprintf(key, sizeof key, "%s%d", name, number);
  return key;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

bool EqualsNoCase(const std::string& a, const char* b) {
  return a.size() == std::char_traits<char>::length(b) && EndsWithNoCase(a, b);
}

// Web addresses as they are, an empty value links nowhere, anything else is
// a file of the installation.
std::string Link(const std::filesystem::path& programFolder, const std::string& url) {
  if (url.empty()) return url;
  if (url.starts_with("http://") || url.starts_with("https://")) return url;
  return FindFileIgnoringCase(programFolder, url).string();
}

}  // namespace

Mode ModeOf(const std::string& text) {
  if (EqualsNoCase(text, "Left")) return kLeft;
  if (EqualsNoCase(text, "Right")) return kRight;
  if (EqualsNoCase(text, "Stretch")) return kStretch;
  return kMiddle;
}

Settings ReadSettings(const std::filesystem::path& programFolder) {
  Settings settings;
  const std::filesystem::path file = programFolder / "Private" / "fvxbanner.ini";
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return settings;
  settings.interval = GetPrivateProfileInt(kSection, "Interval", 0, file);
  settings.mode = ModeOf(GetPrivateProfileString(kSection, "Mode", "Middle", kModeBuffer, file));
  const int count = std::min(GetPrivateProfileInt(kSection, "count", 1, file), kMaxItems);
  for (int i = 1; i <= count; ++i) {
    const std::string page = GetPrivateProfileString(kSection, Key("page", i), "", kItemBuffer, file);
    if (page.empty()) continue;
    Item item;
    item.file = FindFileIgnoringCase(programFolder, page);
    // Films need a player this system does not have.
    if (IsFilmFile(item.file) || !std::filesystem::is_regular_file(item.file, error)) continue;
    item.link = Link(programFolder, GetPrivateProfileString(kSection, Key("url", i), "", kItemBuffer, file));
    item.tip = GetPrivateProfileString(kSection, Key("tip", i), "", kItemBuffer, file);
    item.movieHeight = GetPrivateProfileInt(kSection, Key("flashheight", i), 60, file);
    item.movieWidth = GetPrivateProfileInt(kSection, Key("flashwidth", i), 260, file);
    settings.items.push_back(item);
  }
  return settings;
}

StretchPieces StretchPiecesOf(const std::filesystem::path& file) {
  const std::string text = file.string();
  if (!EndsWithNoCase(text, "left.bmp")) return {};
  const std::string stem = text.substr(0, text.size() - 8);
  return {stem + "Middle.bmp", stem + "Right.bmp"};
}

Painting PlaceBanner(Mode mode, int left, int right, int margin, int pictureWidth, int middleWidth, int rightWidth,
                     bool movieShown) {
  Painting painting;
  const int w = pictureWidth;
  if (w <= 0) {
    painting.fill = movieShown;
    return painting;
  }
  painting.fill = true;
  switch (mode) {
    case kLeft:
      painting.draws.push_back({0, margin, w, 0, w});
      break;
    case kRight: {
      const int shown = std::min(w, right - (left + margin) - 2);
      const int sourceX = std::max(0, w + (left + margin) - right);
      painting.draws.push_back({0, std::max(margin, right - w - (left + margin)), shown, sourceX, shown});
      break;
    }
    case kMiddle:
      painting.draws.push_back({0, std::max(margin, (right - w - (left + margin)) / 2), w, 0, w});
      break;
    case kStretch:
      if (middleWidth <= 0 || rightWidth <= 0) break;
      painting.draws.push_back({0, 2, w, 0, w});
      if (right - left > w + middleWidth + rightWidth + 4) {
        painting.draws.push_back({1, w + 2, right - rightWidth - w - left, 0, middleWidth});
        painting.draws.push_back({2, right - rightWidth - left - 4, rightWidth, 0, rightWidth});
      } else {
        painting.draws.push_back({2, w, rightWidth, 0, rightWidth});
      }
      break;
  }
  return painting;
}

}  // namespace RightBanner
