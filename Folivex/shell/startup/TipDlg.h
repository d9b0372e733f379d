#pragma once
// CTipDlg: a first-use tip of the main window, a picture callout whose arrow
// points at a control, with the link "我知道了". The picture's magenta
// (255, 0, 255) is see-through: the window takes the picture's shape where
// the window system allows, and the first other pixel along the top row
// (down the left column for tips whose arrow points left) is the arrow's
// tip. A tip closes itself 15 seconds after it is first drawn on the
// screen (a busy display may draw it late), fading out; the link hides it
// and records in "userconfig.xml" that the user has seen it.
//
// The main window holds three, made hidden with it; each shows at most one
// tip in the window's lifetime (IsUsed). A tip floats over the main window
// and follows it (MoveTo) without being shown or raised again.
//
//   tip->SetTipKind("OpenDB.bmp");
//   tip->Show("OpenDB.bmp", anchor);
//   tip->MoveTo(newAnchor.x, newAnchor.y);  // when the main window moves

#include <string>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include "Folivex/ui/FaderWnd.h"

class CHyperLink;

class CTipDlg : public wxDialog {
 public:
  static constexpr int kLinkId = 204;
  static constexpr int kCloseAfter = 15000;
  static constexpr int kFadeTime = 2000;

  explicit CTipDlg(wxWindow* parent);
  ~CTipDlg() override;

  // The picture's kind ("OpenDB.bmp"); another name keeps the kind.
  void SetTipKind(const std::string& picture);
  int GetTipKind() const { return kind_; }
  // Shows the picture of "image/tip" with its arrow on the anchor (screen
  // coordinates). 1 when shown; a missing picture still shows the window,
  // bare and rectangular.
  int Show(const std::string& picture, const wxPoint& anchor);
  using wxDialog::Show;
  // Puts the arrow's tip on the point; a hidden tip stays hidden.
  void MoveTo(int x, int y);

  // Show was called once: the tip is not offered again.
  bool IsUsed() const { return used_; }
  // Shown and not yet ended by its time or a close (the link only hides it).
  bool IsAlive() const { return used_ && !ended_; }
  int GetArrowOffset() const { return arrowOffset_; }
  // The tip's time runs: it was drawn since Show.
  bool IsCounting() const { return timer_.IsRunning(); }

  // The user clicked "我知道了".
  void OnLinkClicked();
  // The tip's time is up or it was closed: it fades out and is hidden.
  void EndTip();

 private:
  void OnPaint(wxPaintEvent& event);
  void OnInitDialog();
  void ApplyPicture(const wxPoint& linkCentre);

  std::string picture_;
  wxBitmap bitmap_;
  int kind_ = 0;
  bool vertical_ = false;
  int linkDx_ = 0;
  int linkDy_ = 0;
  int arrowOffset_ = 0;
  bool used_ = false;
  bool ended_ = false;
  bool countOnDrawing_ = false;
  wxPoint anchor_;
  CHyperLink* link_ = nullptr;
  wxTimer timer_;
  CFaderWnd fader_;
};
