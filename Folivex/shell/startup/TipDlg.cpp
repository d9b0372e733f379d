#include "Folivex/shell/startup/TipDlg.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/region.h>

#include "Folivex/ui/BitmapHandling.h"
#include "Folivex/ui/FaderWnd.h"
#include "Folivex/ui/FeatureTips.h"
#include "Folivex/ui/ProgramFileLookup.h"
#include "Folivex/ui/WindowBackdrop.h"
#include "Folivex/ui/controls/HyperLink.h"
#include "Platform/UserFolders.h"
#include "SRC/XmlDocument.h"

namespace {

const wxColour kTransparent(255, 0, 255);
// 0x00BBGGRR: brown, and orange once visited or under the mouse.
constexpr CHyperLink::Colour kLinkColour = 0x20528B;
constexpr CHyperLink::Colour kLinkHoverColour = 0x0570E9;
// The link's place on a tip picture without an offset of its own: bottom
// right, clear of the rounded corner.
constexpr int kLinkMarginRight = 14;
constexpr int kLinkMarginBottom = 10;
constexpr int kLinkInset = 4;  // inside the picture's border

}  // namespace

CTipDlg::CTipDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxFRAME_SHAPED) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  link_ = new CHyperLink(this, kLinkId, wxString::FromUTF8("我知道了"));
  link_->SetColours(kLinkColour, kLinkHoverColour, kLinkHoverColour);
  link_->SetCursor(wxCursor(wxCURSOR_HAND));
  Bind(wxEVT_PAINT, &CTipDlg::OnPaint, this);
  // A top-level window stretches its only child over the client area: the
  // link keeps its own place on the picture instead.
  Bind(wxEVT_SIZE, [](wxSizeEvent&) {});
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLinkClicked(); }, kLinkId);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndTip(); });
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndTip(); });
}

CTipDlg::~CTipDlg() { timer_.Stop(); }

void CTipDlg::SetTipKind(const std::string& picture) {
  const std::optional<FeatureTips::TipKindInfo> kind = FeatureTips::TipKindOf(picture);
  if (!kind) return;
  kind_ = kind->index;
  vertical_ = kind->vertical;
  linkDx_ = kind->linkDx;
  linkDy_ = kind->linkDy;
}

int CTipDlg::Show(const std::string& picture, const wxPoint& anchor) {
  anchor_ = anchor;
  used_ = true;
  picture_ = picture;
  const wxImage image = LoadPicture(FindProgramFile("image/tip/" + picture));
  bitmap_ = image.IsOk() ? wxBitmap(image) : wxBitmap();
  OnInitDialog();
  // The picture is on the screen from the moment the window is: a busy
  // program paints late, and the tip showed as a black box until then.
  if (bitmap_.IsOk()) SetBackdropPicture(this, image);
  countOnDrawing_ = true;
  // A tip is looked at, not typed into: the window the user works in keeps
  // the keyboard, and a close (Alt+F4) meant for it does not end the tip.
  ShowWithoutActivating();
  return 1;
}

void CTipDlg::OnInitDialog() {
  const wxSize linkSize = link_->GetSize();
  const wxSize size = bitmap_.IsOk() ? bitmap_.GetSize() : wxSize(linkSize.x + 2 * kLinkMarginRight, 60);
  SetClientSize(size);
  // A kind's offset moves the link from its usual corner, but never off the
  // picture's body (our link is larger than the pictures were drawn for).
  const wxPoint linkAt(
      std::clamp(size.x - linkSize.x - kLinkMarginRight + linkDx_, kLinkInset, size.x - linkSize.x - kLinkInset),
      std::clamp(size.y - linkSize.y - kLinkMarginBottom + linkDy_, kLinkInset, size.y - linkSize.y - kLinkInset));
  link_->Move(linkAt);
  if (bitmap_.IsOk()) ApplyPicture(linkAt + wxPoint(linkSize.x / 2, linkSize.y / 2));
  MoveTo(anchor_.x, anchor_.y);
}

// The link sits on the picture: its background is the picture's colour
// under it. The picture's shape becomes the window's.
void CTipDlg::ApplyPicture(const wxPoint& linkCentre) {
  const wxSize size = bitmap_.GetSize();
  const wxImage image = bitmap_.ConvertToImage();
  const wxPoint under(std::clamp(linkCentre.x, 0, size.x - 1), std::clamp(linkCentre.y, 0, size.y - 1));
  SetBackgroundColour(wxColour(image.GetRed(under.x, under.y), image.GetGreen(under.x, under.y),
                               image.GetBlue(under.x, under.y)));
  wxRegion region;
  if (CBitmapHandling::RegionFromImageFile(FindProgramFile("image/tip/" + picture_), region, arrowOffset_,
                                           kTransparent, !vertical_))
    SetShape(region);
}

void CTipDlg::MoveTo(int x, int y) {
  anchor_ = wxPoint(x, y);
  // The tip follows its owner as the owner moves; it floats above the owner
  // by itself. Shown and raised again on each move, it was activated by the
  // window manager each time, and each activation is an event after which
  // every command's state is asked again.
  const wxPoint at = vertical_ ? wxPoint(x, y - arrowOffset_) : wxPoint(x - arrowOffset_, y);
  if (at != GetPosition()) Move(at);
}

void CTipDlg::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, 0, 0);
  // The user gets the whole time to read it, however late it came.
  if (countOnDrawing_ && !ended_) {
    countOnDrawing_ = false;
    timer_.StartOnce(kCloseAfter);
  }
}

void CTipDlg::EndTip() {
  timer_.Stop();
  countOnDrawing_ = false;
  if (ended_) return;
  ended_ = true;
  fader_.Start(this, kFadeTime, 255);
}

void CTipDlg::OnLinkClicked() {
  timer_.Stop();
  countOnDrawing_ = false;
  Hide();
  CXmlDocument userConfig;
  if (!userConfig.Load(Platform::SettingsPath("userconfig.xml"))) return;
  if (FeatureTips::MarkTipDismissed(userConfig, picture_)) userConfig.Save();
}
