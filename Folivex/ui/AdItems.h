#pragma once
// What the banner window decides: its items and which one shows, its
// background colour for the colour theme, where its picture goes, how tall
// it wants to be and what a click on it does.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AdItem {
  std::filesystem::path file;  // a picture, or a film (".swf")
  std::string link;
  std::string tip;
  int movieHeight = 0;
  int movieWidth = 0;
};

class CAdItems {
 public:
  void Add(AdItem item) { items_.push_back(std::move(item)); }
  bool Empty() const { return items_.empty(); }

  // Moves on to the next item, from the last back to the first; null when
  // there is none.
  const AdItem* Next();
  // The item shown, null before the first.
  const AdItem* Current() const;

 private:
  std::vector<AdItem> items_;
  std::optional<std::size_t> current_;
};

// Colours are 0xRRGGBB.
inline constexpr std::uint32_t kAdWhite = 0xFFFFFF;
// The banner's background for a colour theme (1 to 8); nothing for any other
// number, which keeps the colour it has.
std::optional<std::uint32_t> AdBackgroundForTheme(int theme);

// Films play in a film control, which this system does not have.
bool IsFilmFile(const std::filesystem::path& file);

enum class AdLinkKind { None, Program, Open };
// A link ending in exactly ".exe" starts a program; any other non-empty link
// is opened by the desktop.
AdLinkKind ClassifyAdLink(std::string_view link);

// The picture is centred between the left margin and the right edge, never
// left of the margin, and cut to fit 2 pixels short of the right edge.
struct AdPicturePlacement {
  int left = 0;
  int top = 3;
  int width = 0;
};
AdPicturePlacement PlaceAdPicture(int clientLeft, int clientRight, int leftMargin, int pictureWidth);

// The height the banner asks of its pane: the picture's, or the shown film's,
// with 5 pixels of room; 0 with neither.
int AdContentHeight(bool hasPicture, int pictureHeight, bool hasMovie, const AdItem* current);
