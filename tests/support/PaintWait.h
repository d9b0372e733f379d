#pragma once
// Waits for what the screen shows, in window tests: a frame drawn by the
// window's top-level window, and real input handled. A picture or a pixel
// comparison taken after these reads what the program drew, however long a
// loaded machine took to draw it.

// Declared only, as in EventWait.h: X11's headers and GoogleTest's macros
// clash.
namespace testing {
class AssertionResult;
}  // namespace testing

class wxPoint;
class wxWindow;

namespace Folivex::Test {

// Asks `window` to repaint and dispatches events until its top-level window
// has drawn a frame since, and the display has done the drawing.
::testing::AssertionResult WaitForPaint(wxWindow* window);

// Dispatches events until the input sent to the display so far (the mouse
// moves, clicks and keys of wxUIActionSimulator) has reached the program's
// windows and been handled.
::testing::AssertionResult DispatchInput();

// A real click at a point of the screen (the pointer moved there first),
// handled by the window under it; `button` is one of wxMouseButton's, the
// left one (1) unless told.
::testing::AssertionResult ClickOnScreen(const wxPoint& screen, int button = 1);

}  // namespace Folivex::Test
