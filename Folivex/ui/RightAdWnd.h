#pragma once
// CRightAdWnd: the banner strip of the literature page frame, between its
// toolbar and its view (RightBanner.h says what it shows and where). Its
// background stays white whatever the colour theme.
//
//   if (wxWindow* banner = CRightAdWnd::CreateFromConfig(frame, 1005)) ...

#include <wx/bitmap.h>

#include "Folivex/ui/AdWnd.h"
#include "Folivex/ui/RightBanner.h"

class CRightAdWnd : public CAdWnd {
 public:
  CRightAdWnd();

  // The strip filled from "Private\fvxbanner.ini" and rotating, or null (and
  // nothing made) when the file names no existing picture.
  static CRightAdWnd* CreateFromConfig(wxWindow* parent, wxWindowID id);

  void SetMode(RightBanner::Mode mode) { mode_ = mode; }
  RightBanner::Mode GetMode() const { return mode_; }
  void SetColorTheme(int theme) override;

 protected:
  void ShowFile(const std::filesystem::path& path) override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSetCursor(wxSetCursorEvent& event);

  wxBitmap middle_;
  wxBitmap right_;
  RightBanner::Mode mode_ = RightBanner::kMiddle;
};
