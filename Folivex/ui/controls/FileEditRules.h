#pragma once
// The rules of the file edit control that need no window: which flag sets
// it takes, how wide its button is, how its text becomes names and how
// dropped files become its text. Names use "/" as the root and separator.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace FileEditFlags {
inline constexpr std::uint32_t kFileOpen = 0x1;
inline constexpr std::uint32_t kMultiple = 0x2;
inline constexpr std::uint32_t kFolder = 0x4;
inline constexpr std::uint32_t kTrailingSlash = 0x8;
inline constexpr std::uint32_t kButtonLeft = 0x10;
inline constexpr std::uint32_t kButtonTip = 0x20;
inline constexpr std::uint32_t kTextTip = 0x40;
inline constexpr std::uint32_t kWildcards = 0x80;
inline constexpr std::uint32_t kNoResolve = 0x100;
inline constexpr std::uint32_t kFlat = 0x400;
inline constexpr std::uint32_t kGreyWhenCold = 0x800;
inline constexpr std::uint32_t kFileSave = 0x1000;
}  // namespace FileEditFlags

namespace FileEditRules {

// Exactly one of file-open, file-save and folder.
bool AreFlagsValid(std::uint32_t flags);

// A width of -1 is 80 % of the client height.
int ButtonWidth(int setWidth, int clientHeight);

struct Names {
  std::string folder;               // common to the names, with a trailing "/"
  std::vector<std::string> names;   // relative to the folder where they lie in it
};

// The names of the text (";"-separated, blanks trimmed): in folder mode one
// full folder name (trailing "/" kept with 0x8, else dropped except from "/");
// in file modes the first name (all with 0x2), wildcards expanded with 0x80,
// links resolved in file-open mode unless 0x100.
Names ParseNames(std::string_view text, std::uint32_t flags);

// The full path of an entry: relative entries lie in the folder.
std::string FullName(const Names& names, std::size_t index);

// The text of dropped files: one in folder mode and single file-open mode;
// files in the first one's folder lose that folder; joined by "; ".
std::string JoinDropped(const std::vector<std::string>& files, std::uint32_t flags);

}  // namespace FileEditRules
