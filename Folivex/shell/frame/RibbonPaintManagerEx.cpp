/*
 * Draws a beta mark right after the caption text; the constructor's one attempt to load the
 * picture decides between picture and text for the object's lifetime.
 */
#include "Folivex/shell/frame/RibbonPaintManagerEx.h"

#include <wx/control.h>
#include <wx/dc.h>

#include "Folivex/ui/BitmapHandling.h"
#include "Folivex/ui/ProgramFileLookup.h"

namespace {

constexpr int kPictureLeft = 10;
constexpr int kPictureTop = 2;
constexpr int kTextLeft = 4;
constexpr int kTextWidth = 80;

}  // namespace

CXTPRibbonPaintManagerEx::CXTPRibbonPaintManagerEx() {
  const wxImage picture = LoadPicture(FindProgramFile("image\\beta.png"));
  if (picture.IsOk()) beta_ = wxBitmap(picture);
}

void CXTPRibbonPaintManagerEx::DrawRibbonFrameCaption(wxDC& dc, const wxRect& captionText) const {
  if (beta_.IsOk()) {
    // GetRight is the last column inside the rectangle, hence the + 1: a caption 100 wide at x 0
    // puts the picture at 110.
    dc.DrawBitmap(beta_, captionText.GetRight() + 1 + kPictureLeft, captionText.GetTop() + kPictureTop, true);
    return;
  }
  const wxRect mark(captionText.GetRight() + 1 + kTextLeft, captionText.GetTop(), kTextWidth, captionText.GetHeight());
  const wxString text = wxControl::Ellipsize(wxString::FromUTF8(kBetaText), dc, wxELLIPSIZE_END, mark.GetWidth());
  dc.DrawLabel(text, mark, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

int CXTPRibbonPaintManagerEx::MarkWidth() const {
  // Must match the offsets used in drawing, since CaptionWindow reserves this width; the text
  // needs 4 + 80 = 84.
  return beta_.IsOk() ? kPictureLeft + beta_.GetWidth() : kTextLeft + kTextWidth;
}
