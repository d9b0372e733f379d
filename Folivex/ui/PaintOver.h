#pragma once
// Drawing over what the toolkit has just painted in one of its own windows
// (the rows of a list), each time it paints: for a look its painting cannot
// give, such as one cell of a row drawn as a link. The drawing is given the
// window's client coordinates and lives as long as the window.

#include <functional>

class wxDC;
class wxWindow;

void PaintOver(wxWindow* window, std::function<void(wxDC&)> draw);
