#pragma once
// CXTPRibbonPaintManagerEx: the ribbon's own touch on the caption row. After
// the window's caption text it marks the program as a test version: with the
// picture "image\beta.png" of the program folder when the installation has
// one, otherwise with the text "--Beta版".

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxDC;

class CXTPRibbonPaintManagerEx {
 public:
  static constexpr const char* kBetaText = "--Beta版";

  // Looks for the picture once, in the program folder.
  CXTPRibbonPaintManagerEx();

  // `captionText` is the rectangle of the caption text just drawn: the
  // picture goes 10 pixels to its right and 2 below its top, at its own
  // size; the text into the 80 pixels starting 4 to its right, on one line,
  // vertically centred, cut with an ellipsis.
  void DrawRibbonFrameCaption(wxDC& dc, const wxRect& captionText) const;

  // The width the mark needs to the right of the caption text.
  int MarkWidth() const;

 private:
  wxBitmap beta_;
};
