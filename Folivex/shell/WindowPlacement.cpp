/*
 * Loads and stores a window's rectangle in a profile section and widens it for one screen size.
 */
#include "Folivex/shell/WindowPlacement.h"

namespace WindowPlacement {

std::optional<WindowRect> Load(const Platform::Profile& profile, const char* section) {
  const WindowRect rect{profile.GetProfileInt(section, "Left", -1), profile.GetProfileInt(section, "Top", -1),
                        profile.GetProfileInt(section, "Width", -1), profile.GetProfileInt(section, "Height", -1)};
  // A missing entry reads as -1 and is rejected like a bad one. Zero is valid for a position but
  // not for a size.
  if (rect.left < 0 || rect.top < 0 || rect.width <= 0 || rect.height <= 0) return std::nullopt;
  return rect;
}

bool Save(Platform::Profile& profile, const char* section, const WindowRect& rect) {
  return profile.WriteProfileInt(section, "Left", rect.left) && profile.WriteProfileInt(section, "Top", rect.top) &&
         profile.WriteProfileInt(section, "Width", rect.width) &&
         profile.WriteProfileInt(section, "Height", rect.height);
}

WindowRect FitToSmallScreen(const WindowRect& frame, int screenWidth, int screenHeight) {
  if (screenWidth != 1024 || screenHeight != 768) return frame;
  // Moves the left edge out while the right edge stays: left 0, width 1024 becomes -10 and 1034.
  return WindowRect{frame.left - 10, frame.top, frame.width + 10, frame.height};
}

}  // namespace WindowPlacement
