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

#include <functional>
#include <string>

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

// A real click on the point of `target` that `where` answers (screen
// coordinates; wxDefaultPosition while there is none). Windows settle their
// layout and scrolling over several passes of the event loop, and another
// window (the start's splash, a box of another program) can stand over the
// point: the pointer goes to the point until the point held for a pass and
// the display shows `target` under the pointer. The click is done once its
// press has reached `target` or a window inside it (for a native control,
// whose presses the toolkit does not hand on, once `landed`: what the click
// does). `what` names the point in a failure.
::testing::AssertionResult ClickOnWindow(wxWindow* target, const std::function<wxPoint()>& where,
                                         const std::string& what, int button = 1,
                                         const std::function<bool()>& landed = {});

}  // namespace Folivex::Test
