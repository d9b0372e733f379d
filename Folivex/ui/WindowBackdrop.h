#pragma once
// A top-level window whose picture the display server itself paints when
// the window is mapped, before the program has handled a single event of
// it. A window mapped with nothing behind it shows as a black (or stale)
// box until its first paint, which a busy program can run long after the
// map; the tip windows are pictures and can have their picture there from
// the start.

class wxImage;
class wxTopLevelWindow;

// Makes `picture` (drawn at the window's top left) the window's backdrop;
// call before the window is shown. False when the window system gives the
// window no backdrop of its own: the window then shows as before.
bool SetBackdropPicture(wxTopLevelWindow* window, const wxImage& picture);
