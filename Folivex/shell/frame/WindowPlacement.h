#pragma once
// Where the main window was when it closed: the profile section "MainFrm"
// with "Left", "Top" (the outer top-left corner) and "Width", "Height" (the
// client size; a window manager's borders are not the window's to keep), in
// screen pixels. The next start
// puts the window there, unless a value is missing or makes no window (a
// negative edge, or a width or height of 0 or less): then it keeps the
// toolkit's default place.

#include <optional>

#include "Platform/Profile.h"

struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

namespace WindowPlacement {

inline constexpr const char* kMainFrameSection = "MainFrm";

std::optional<WindowRect> Load(const Platform::Profile& profile, const char* section);
bool Save(Platform::Profile& profile, const char* section, const WindowRect& rect);

// On a screen of exactly 1024 x 768 pixels the frame is widened by 10 pixels
// to the left, so that its borders fall outside the screen and the client
// area gets the whole width.
WindowRect FitToSmallScreen(const WindowRect& frame, int screenWidth, int screenHeight);

// The room a window manager's title bar and borders take around the client
// area. They are unknown until the window is on the screen, so the fit below
// keeps this much free.
inline constexpr int kFrameBorderWidth = 8;
inline constexpr int kFrameBorderHeight = 40;

// A stored placement from a larger or another screen, or the default size on
// a small one, would leave part of the window out of reach: the client size
// shrinks to what the work area holds with the borders, and the window moves
// inside it. A placement that fits is kept as it is.
WindowRect FitToWorkArea(const WindowRect& frame, const WindowRect& workArea);

// A maximised window is stored as the client area it had: the whole work
// area less the manager's title bar. A stored client area wider than a
// bordered window fits and about as high as the work area is such a window,
// and the next start maximises it again.
bool WasMaximized(const WindowRect& frame, const WindowRect& workArea);

// The first start has no stored place: the window stands in the middle of the
// work area, no larger than it.
WindowRect CentreInWorkArea(int clientWidth, int clientHeight, const WindowRect& workArea);

}  // namespace WindowPlacement
