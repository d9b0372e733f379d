#pragma once
// The banner strip of the literature page: its items from the section
// "Weburl" of "Private\fvxbanner.ini", and where its pictures are drawn.
// Without the file, with a count of 0 or less, or when no listed picture
// exists, there is no strip at all.

#include <filesystem>
#include <string>
#include <vector>

namespace RightBanner {

enum Mode { kLeft = 1, kRight = 2, kMiddle = 3, kStretch = 4 };

struct Item {
  std::filesystem::path file;
  // A web address, a file below the program folder, or empty for none.
  std::string link;
  std::string tip;
  int movieHeight = 60;
  int movieWidth = 260;
  friend bool operator==(const Item&, const Item&) = default;
};

struct Settings {
  // Milliseconds between two items; 0 or less shows the first only.
  int interval = 0;
  Mode mode = kMiddle;
  std::vector<Item> items;
};

// "Left", "Right", "Middle", "Stretch" in any letter case; anything else
// keeps the middle.
Mode ModeOf(const std::string& text);
Settings ReadSettings(const std::filesystem::path& programFolder);

// The three pictures of the stretch mode: "…left.bmp" beside "…Middle.bmp"
// and "…Right.bmp". Empty paths when `file` does not end in "left.bmp".
struct StretchPieces {
  std::filesystem::path middle;
  std::filesystem::path right;
};
StretchPieces StretchPiecesOf(const std::filesystem::path& file);

// One copy of a picture onto the strip: `piece` 0 is the picture (the left
// piece when stretched), 1 the middle and 2 the right piece.
struct Draw {
  int piece = 0;
  int x = 0;
  int width = 0;       // drawn width
  int sourceX = 0;
  int sourceWidth = 0;  // taken from the picture; differs from width when stretched
  friend bool operator==(const Draw&, const Draw&) = default;
};
struct Painting {
  bool fill = false;  // the background first
  std::vector<Draw> draws;
};

// For a client area from `left` to `right` and the left margin; widths of 0
// stand for pictures not loaded. All pictures are drawn at y = 3.
Painting PlaceBanner(Mode mode, int left, int right, int margin, int pictureWidth, int middleWidth, int rightWidth,
                     bool movieShown);

}  // namespace RightBanner
