#pragma once
// Screenshots of one window for the window tests: the pixels of that window
// as the display shows it, not of the whole screen, saved as PNG in
// "screenshots" beside the build's program folder.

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

}  // namespace Folivex::Test
