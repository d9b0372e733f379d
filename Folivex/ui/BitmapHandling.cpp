#include "Folivex/ui/BitmapHandling.h"

#include <mutex>

#include <wx/log.h>

#include "Folivex/ui/BitmapRegion.h"

namespace {

wxRegion RegionOf(const std::vector<RegionRect>& rects) {
  // An empty but valid region: a picture without an opaque pixel still has
  // a shape, an empty one.
  wxRegion region(0, 0, 0, 0);
  for (const RegionRect& rect : rects) region.Union(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  return region;
}

bool IsColour(const wxImage& picture, int x, int y, const wxColour& colour) {
  return picture.GetRed(x, y) == colour.Red() && picture.GetGreen(x, y) == colour.Green() &&
         picture.GetBlue(x, y) == colour.Blue();
}

// The picture as it shows on an opaque black background.
wxImage OnBlack(const wxImage& picture) {
  if (!picture.HasAlpha()) return picture;
  wxImage flat(picture.GetWidth(), picture.GetHeight());
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const int alpha = picture.GetAlpha(x, y);
      flat.SetRGB(x, y, static_cast<unsigned char>(picture.GetRed(x, y) * alpha / 255),
                  static_cast<unsigned char>(picture.GetGreen(x, y) * alpha / 255),
                  static_cast<unsigned char>(picture.GetBlue(x, y) * alpha / 255));
    }
  }
  return flat;
}

}  // namespace

wxImage LoadPicture(const std::filesystem::path& file) {
  // The application may have added the handlers itself; adding them twice
  // only logs noise.
  static std::once_flag handlers;
  std::call_once(handlers, [] {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  });
  wxLogNull quiet;
  wxImage picture;
  if (!picture.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_ANY)) return wxImage();
  return picture;
}

wxRegion CBitmapHandling::BitmapToRegion(const wxImage& picture, const wxColour& transparent) {
  if (!picture.IsOk()) return wxRegion();
  return RegionOf(RegionRectsFromPixels(picture.GetWidth(), picture.GetHeight(), [&](int x, int y) {
    return !IsColour(picture, x, y, transparent);
  }));
}

bool CBitmapHandling::RegionFromImageFile(const std::filesystem::path& file, wxRegion& region, int& position,
                                          const wxColour& transparent, bool alongTopRow) {
  const wxImage picture = LoadPicture(file);
  if (!picture.IsOk()) return false;
  const std::optional<int> first =
      FirstOpaquePixel(picture.GetWidth(), picture.GetHeight(),
                       [&](int x, int y) { return !IsColour(picture, x, y, transparent); }, alongTopRow);
  if (first) position = *first;
  region = BitmapToRegion(OnBlack(picture), transparent);
  return true;
}

wxRegion CBitmapHandling::AlphaToRegion(const wxImage& picture) {
  if (!picture.IsOk()) return wxRegion();
  if (!picture.HasAlpha()) return wxRegion(0, 0, picture.GetWidth(), picture.GetHeight());
  return RegionOf(RegionRectsFromPixels(picture.GetWidth(), picture.GetHeight(),
                                        [&](int x, int y) { return picture.GetAlpha(x, y) != 0; }));
}
