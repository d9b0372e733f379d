#pragma once
// The colour themes of the main window, numbered 1 to 8 (1 blue, 2 silver,
// 3 black, 4 aqua; 5 blue, 6 silver, 7 black of the second style family;
// 8 a classic blue). The number is stored in the profile ("Face"/"Theme")
// and sent to the windows with WM_THEME_CHANGED, so the numbering is fixed.
//
// A theme is shown as the ribbon's colour scheme and the face colour of the
// splitter bars. A value up to 4 that is none of 1-4 shows the plain first
// family; a value above 7 shows theme 8.

#include <cstdint>

namespace RibbonTheme {

inline constexpr const char* kProfileSection = "Face";
inline constexpr const char* kProfileEntry = "Theme";
inline constexpr int kDefaultTheme = 1;

// Colours as 0xRRGGBB.
struct Colours {
  std::uint32_t primary;    // the ribbon's background
  std::uint32_t secondary;  // hover and highlight
  std::uint32_t tertiary;   // text and borders
  std::uint32_t barFace;    // the splitter bars
};

Colours ColoursOf(int theme);

// The shadow beside the bars' face (0xRRGGBB): the thin frame lines that
// pages draw round their panes.
std::uint32_t BarShadowOf(int theme);

// The application's current theme: read at start, changed by the theme
// commands. Windows read it when they paint.
int CurrentTheme();
void SetCurrentTheme(int theme);

}  // namespace RibbonTheme
