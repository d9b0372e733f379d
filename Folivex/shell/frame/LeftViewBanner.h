#pragma once
// The banner under the left pane's trees: its pictures, links and tips from
// the section "Banner" of "Private\fvxbanner.ini", or the picture
// "face\Banner.bmp" with the maker's portal when the file is missing.

#include <filesystem>
#include <string>
#include <vector>

namespace LeftViewBanner {

struct Item {
  std::filesystem::path file;
  // A web address, or a file below the program folder; empty for none.
  std::string link;
  std::string tip;
  int movieHeight = 0;
  int movieWidth = 0;
  friend bool operator==(const Item&, const Item&) = default;
};

struct Settings {
  // Milliseconds between two items; 0 shows the first item only.
  int interval = 0;
  std::vector<Item> items;
};

// The maker's home page, below the service base of the build.
std::string PortalAddress();

Settings ReadSettings(const std::filesystem::path& programFolder);

}  // namespace LeftViewBanner
