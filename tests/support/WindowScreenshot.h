#pragma once
// Screenshots of one window for the window tests: the pixels of that window
// as the display shows it, not of the whole screen, saved as PNG in
// "screenshots" beside the build's program folder.

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <filesystem>
#include <string>

class wxWindow;

namespace Folivex::Test {

// Lets the window finish painting, then reads its pixels; an invalid image
// when the window could not be read.
wxImage CaptureWindow(wxWindow* window);
// The same, saved as `name` (a PNG file name). The path written, or an empty
// one when the window could not be read.
std::filesystem::path SaveWindowScreenshot(wxWindow* window, const std::string& name);

// What the screen shows inside `rect` (screen coordinates), read from the X
// server: every window over it included (dialogs, menus, tips), as the user
// sees it.
wxImage CaptureScreenArea(const wxRect& rect);
// The same, saved as `name` beside the window screenshots; the path written,
// or an empty one.
std::filesystem::path SaveScreenArea(const wxRect& rect, const std::string& name);

// What a picture shows inside `rect` (the part of it within the picture):
// the colour most of its pixels have, the area's background.
wxColour MostCommonColour(const wxImage& image, const wxRect& rect);
// How many of those pixels stand clearly apart from `background`: the
// strokes of text, lines or a picture drawn on it; 0 for an empty area.
int InkPixels(const wxImage& image, const wxRect& rect, const wxColour& background);
// The same against the area's own most common colour.
int InkPixels(const wxImage& image, const wxRect& rect);
// The same over the whole picture.
int InkPixels(const wxImage& image);

}  // namespace Folivex::Test
