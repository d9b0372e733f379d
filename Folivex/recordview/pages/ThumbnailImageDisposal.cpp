/*
 * Serves a picture file as a PNG thumbnail. Process passes the file through the served-files list,
 * the header's size and the layout limits before it decodes the pixels, then scales the picture,
 * places it on a canvas when an exact box is asked for, and encodes the result in memory as the
 * response. A failed check, load or encoding ends the request with false.
 */
#include "Folivex/recordview/pages/ThumbnailImageDisposal.h"

#include <system_error>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "Folivex/recordview/pages/ServedFiles.h"
#include "Folivex/recordview/pages/ThumbnailLayout.h"
#include "Platform/MemoryStream.h"

namespace {

// The result of an exact box: the picture centred on a transparent canvas.
wxImage PlaceOnCanvas(const wxImage& picture, const ThumbnailLayout& layout) {
  wxImage canvas(layout.canvasWidth, layout.canvasHeight);
  canvas.InitAlpha();
  // InitAlpha leaves a fresh image opaque, so the alpha values are cleared by hand.
  std::fill_n(canvas.GetAlpha(), static_cast<size_t>(layout.canvasWidth) * layout.canvasHeight, 0);
  const bool hasAlpha = picture.HasAlpha();
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const int cx = layout.x + x, cy = layout.y + y;
      canvas.SetRGB(cx, cy, picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y));
      // A picture without alpha values counts as opaque throughout; GetAlpha may not be asked for
      // them.
      canvas.SetAlpha(cx, cy, hasAlpha ? picture.GetAlpha(x, y) : wxIMAGE_ALPHA_OPAQUE);
    }
  }
  return canvas;
}

}  // namespace

bool CThumbnailImageDisposal::Process(std::string& mimeType) {
  const std::string file = Request().GetParam("File");
  std::error_code error;
  // The error code makes a failed look-up count as no file instead of throwing.
  if (file.empty() || !CServedFiles::Instance().Contains(file) || !std::filesystem::is_regular_file(file, error))
    return false;
  const int width = Request().GetParamInt("Width", 48);
  const int height = Request().GetParamInt("Height", 48);
  const bool scale = Request().GetParamInt("Scale", 1) != 0;
  const bool absSize = Request().GetParamInt("AbsSize", 0) != 0;

  // The size from the header first: a huge picture is refused before its
  // pixels are unpacked.
  int headerWidth = 0, headerHeight = 0;
  if (!gdk_pixbuf_get_file_info(file.c_str(), &headerWidth, &headerHeight)) return false;
  if (!ComputeThumbnailLayout(headerWidth, headerHeight, width, height, scale, absSize)) return false;

  wxLogNull quiet;  // a damaged picture is no page, not a message box
  // A missing PNG handler is taken to mean that the handlers are not set up yet; PNG is also
  // needed for saving below.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  wxImage picture;
  if (!picture.LoadFile(wxString::FromUTF8(file)) || !picture.IsOk()) return false;
  // Computed again from the decoded size, which is what gets scaled and need not match the
  // header's.
  const std::optional<ThumbnailLayout> layout =
      ComputeThumbnailLayout(picture.GetWidth(), picture.GetHeight(), width, height, scale, absSize);
  if (!layout) return false;
  picture.Rescale(layout->drawWidth, layout->drawHeight, wxIMAGE_QUALITY_HIGH);
  const wxImage result = absSize ? PlaceOnCanvas(picture, *layout) : picture;

  wxMemoryOutputStream png;
  if (!result.SaveFile(png, wxBITMAP_TYPE_PNG)) return false;
  std::vector<std::uint8_t> bytes(png.GetSize());
  png.CopyTo(bytes.data(), bytes.size());
  m_response = CMemoryStream::Create(std::move(bytes)).Get();
  mimeType = "image/png";
  return true;
}
