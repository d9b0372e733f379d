#pragma once
// Where a toolbar's item lies on the screen (a feature tip points at it).
// The toolkit tells neither where a tool lies nor, on this platform, which
// tool lies at a point: the bar's own items are asked.

#include <wx/gdicmn.h>

class wxToolBar;

// The item at `position` (tools, separators and spaces counted alike); an
// empty rectangle when the bar is not on screen, has no such item or shows
// it only in its overflow menu.
wxRect ToolbarItemScreenRect(const wxToolBar* bar, int position);
