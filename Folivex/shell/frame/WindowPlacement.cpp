/*
 * Stores and restores the main window's rectangle and corrects it for the screen at hand. The
 * functions keep no state: they take rectangles and return new ones.
 */
#include "Folivex/shell/frame/WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

// The default of -1 makes a missing value fail the same test as a bad one. A left or top of 0 is
// accepted.
std::optional<WindowRect> Load(const Platform::Profile& profile, const char* section) {
  const WindowRect rect{profile.GetProfileInt(section, "Left", -1), profile.GetProfileInt(section, "Top", -1),
                        profile.GetProfileInt(section, "Width", -1), profile.GetProfileInt(section, "Height", -1)};
  if (rect.left < 0 || rect.top < 0 || rect.width <= 0 || rect.height <= 0) return std::nullopt;
  return rect;
}

// Stops at the first write that fails, so on false the values before it may already be stored.
bool Save(Platform::Profile& profile, const char* section, const WindowRect& rect) {
  return profile.WriteProfileInt(section, "Left", rect.left) && profile.WriteProfileInt(section, "Top", rect.top) &&
         profile.WriteProfileInt(section, "Width", rect.width) &&
         profile.WriteProfileInt(section, "Height", rect.height);
}

WindowRect FitToSmallScreen(const WindowRect& frame, int screenWidth, int screenHeight) {
  if (screenWidth != 1024 || screenHeight != 768) return frame;
  return WindowRect{frame.left - 10, frame.top, frame.width + 10, frame.height};
}

WindowRect FitToWorkArea(const WindowRect& frame, const WindowRect& workArea) {
  WindowRect fitted = frame;
  fitted.width = std::max(1, std::min(frame.width, workArea.width - kFrameBorderWidth));
  fitted.height = std::max(1, std::min(frame.height, workArea.height - kFrameBorderHeight));
  // The largest left edge that keeps the right border inside. In a 1920 x 1080 area at 0,0 an 800
  // x 600 client gets 1920 - 808 = 1112, so a stored left of 1900 becomes 1112. The outer max
  // below lets the area's own left and top edges win.
  const int right = workArea.left + workArea.width - (fitted.width + kFrameBorderWidth);
  const int bottom = workArea.top + workArea.height - (fitted.height + kFrameBorderHeight);
  fitted.left = std::max(workArea.left, std::min(frame.left, right));
  fitted.top = std::max(workArea.top, std::min(frame.top, bottom));
  return fitted;
}

bool WasMaximized(const WindowRect& frame, const WindowRect& workArea) {
  // The title bar and the lower edge a manager keeps on a maximised window
  // differ between managers: the height is only asked to fill most of the
  // room a bordered window has.
  return frame.width > workArea.width - kFrameBorderWidth && frame.height > workArea.height - 2 * kFrameBorderHeight;
}

WindowRect CentreInWorkArea(int clientWidth, int clientHeight, const WindowRect& workArea) {
  // The fit supplies just the size; both edges are replaced. For 800 x 600 in 1920 x 1080 they
  // become 556 and 220.
  WindowRect centred = FitToWorkArea({workArea.left, workArea.top, clientWidth, clientHeight}, workArea);
  centred.left = workArea.left + (workArea.width - centred.width - kFrameBorderWidth) / 2;
  centred.top = workArea.top + (workArea.height - centred.height - kFrameBorderHeight) / 2;
  return centred;
}

}  // namespace WindowPlacement
