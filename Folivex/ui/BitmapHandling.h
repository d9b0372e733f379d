#pragma once
// Pictures for shaped and picture windows: loading a picture file, and
// turning a picture into a window shape (every pixel that is not the
// transparent colour, or not fully transparent, belongs to the window).

#include <filesystem>

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/region.h>

// The picture in the file, in any format the image handlers read; an invalid
// image, and no message, when it cannot be read.
wxImage LoadPicture(const std::filesystem::path& file);

class CBitmapHandling {
 public:
  // The opaque part of the picture; an invalid region for an invalid picture.
  static wxRegion BitmapToRegion(const wxImage& picture, const wxColour& transparent);

  // Reads the picture file and makes its region: the picture is laid on an
  // opaque black background first, so that see-through pixels count as
  // black. `position` receives the index of the first pixel along the top
  // row (or down the left column) whose colour is not the transparent one,
  // and keeps its value when there is none. False, with nothing changed,
  // when the file cannot be read.
  static bool RegionFromImageFile(const std::filesystem::path& file, wxRegion& region, int& position,
                                  const wxColour& transparent, bool alongTopRow);

  // The pixels of a picture with an alpha channel that are not fully
  // transparent; the whole picture when it has none.
  static wxRegion AlphaToRegion(const wxImage& picture);
};
