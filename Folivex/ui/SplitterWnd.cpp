#include "Folivex/ui/SplitterWnd.h"

#include <cstdio>

#include <wx/dcclient.h>

#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Platform/MessageWindow.h"

namespace {

// The handle is drawn 80 pixels long across the middle of the bar.
constexpr int kHandleLength = 80;

wxColour FromRgb(std::uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

std::string PanesKey(int id) {
  char key[32];
  std::snprintf(key, sizeof key, "Panes_%d", id);
  return key;
}

}  // namespace

ST_SplitterWnd::ST_SplitterWnd(int id) : id_(id) {
  Bind(wxEVT_LEFT_DOWN, &ST_SplitterWnd::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &ST_SplitterWnd::OnLeftUp, this);
  Bind(wxEVT_MOTION, &ST_SplitterWnd::OnMotion, this);
}

ST_SplitterWnd::~ST_SplitterWnd() {
  if (panes_[0]) SavePaneSizes();
}

bool ST_SplitterWnd::CreatePanes(wxWindow* parent, const PaneFactory& first, const PaneFactory& second,
                                 bool sideBySide, wxWindowID id) {
  sideBySide_ = sideBySide;
  if (!Create(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_NO_XP_THEME | wxCLIP_CHILDREN))
    return false;
  SetSashGravity(0.0);
  SetMinimumPaneSize(minimum_);
  panes_[0] = first(this, wxID_ANY);
  panes_[1] = second(this, wxID_ANY);
  Split(sizes_.size0);
  return true;
}

void ST_SplitterWnd::Split(int firstSize) {
  if (sideBySide_)
    SplitVertically(panes_[0], panes_[1], firstSize);
  else
    SplitHorizontally(panes_[0], panes_[1], firstSize);
}

int ST_SplitterWnd::OwnerWindow() const {
  const HWND parent = Platform::MessageWindow::FromWindow(GetParent());
  if (!parent) return 0;
  for (int number : {WindowNumbers::LiteratureDlg, WindowNumbers::RightView, WindowNumbers::MainFrame,
                     WindowNumbers::AdjunctWnd})
    if (GetRegisteredWindow(number) == parent) return number;
  return 0;
}

int ST_SplitterWnd::Extent() const {
  const wxSize size = GetClientSize();
  return sideBySide_ ? size.x : size.y;
}

void ST_SplitterWnd::LoadPaneSizes() {
  const int owner = OwnerWindow();
  const std::string text =
      AppProfile().GetProfileString(section_, PanesKey(id_), SplitterWndLayout::DefaultProfileValue(owner));
  const SplitterWndLayout::PaneSizes loaded = SplitterWndLayout::Parse(text, sizes_);
  const std::optional<int> hide = SplitterWndLayout::PaneToHide(loaded, sideBySide_, owner);
  if (HiddenIndex() != -1) TogglePane(HiddenIndex());
  sizes_ = loaded;
  HiddenIndex() = -1;
  SetSashPosition(sizes_.size0);
  if (hide) HidePane(*hide);
}

void ST_SplitterWnd::RememberSizes() {
  // Before its first layout the splitter has no sizes of its own yet.
  if (HiddenIndex() != -1 || !IsSplit() || Extent() <= 0) return;
  sizes_.size0 = GetSashPosition();
  sizes_.size1 = Extent() - sizes_.size0 - GetSashSize();
}

void ST_SplitterWnd::SavePaneSizes() {
  RememberSizes();
  AppProfile().WriteProfileString(section_, PanesKey(id_), SplitterWndLayout::Format(sizes_));
}

int ST_SplitterWnd::TogglePane(int index) {
  const int hidden = HiddenIndex();
  if (index != 0 && index != 1) return hidden;
  if (hidden == -1) {
    RememberSizes();
    HidePane(index);
    return -1;
  }
  if (hidden != index) return hidden;
  HiddenIndex() = -1;
  panes_[index]->Show();
  Split(sizes_.size0);
  return -1;
}

void ST_SplitterWnd::HidePane(int index) {
  HiddenIndex() = index;
  Unsplit(panes_[index]);
}

bool ST_SplitterWnd::IsPaneHidden(int index) const { return HiddenIndex() != -1 && HiddenIndex() == index; }

wxRect ST_SplitterWnd::GetHandleRect() const {
  if (!IsSplit()) return wxRect();
  const wxSize client = GetClientSize();
  const int position = GetSashPosition();
  if (sideBySide_) {
    if (!interactive_) return wxRect();
    return wxRect(position, (client.y - kHandleLength) / 2, GetSashSize(), kHandleLength);
  }
  return wxRect((client.x - kHandleLength) / 2, position, kHandleLength, GetSashSize());
}

void ST_SplitterWnd::ClickHandle() {
  const auto click = SplitterWndLayout::ClickHandle(sideBySide_, collapsed_, remembered_,
                                                    IsSplit() ? GetSashPosition() : 0, Extent());
  collapsed_ = click.collapsed;
  remembered_ = click.remembered;
  minimum_ = click.minimum;
  sizes_.size0 = click.size0;
  sizes_.size1 = click.size1;
  SetMinimumPaneSize(minimum_);
  SetSashPosition(click.size0);
}

bool ST_SplitterWnd::MayDrawBar() const {
  // The toolkit's splitter draws its bar whenever it lays its panes out,
  // also before its window exists on the screen (a new main window is
  // shown only once the window manager has told its frame's size); the
  // toolkit's drawing context of such a window draws on the bare desktop,
  // at the window's place in its parent.
  return GTKGetDrawingWindow() != nullptr;
}

void ST_SplitterWnd::DrawSash(wxDC& dc) {
  if (!IsSplit() || !MayDrawBar()) return;
  const wxSize client = GetClientSize();
  const int position = GetSashPosition();
  const wxRect bar = sideBySide_ ? wxRect(position, 0, GetSashSize(), client.y)
                                 : wxRect(0, position, client.x, GetSashSize());
  const wxColour face = FromRgb(RibbonTheme::ColoursOf(RibbonTheme::CurrentTheme()).barFace);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(face));
  dc.DrawRectangle(bar);

  const wxRect handle = GetHandleRect();
  if (handle.IsEmpty()) return;
  dc.SetBrush(wxBrush(face.ChangeLightness(60)));
  dc.DrawRectangle(handle.Deflate(sideBySide_ ? 1 : 0, sideBySide_ ? 0 : 1));
}

int ST_SplitterWnd::OnSashPositionChanging(int newSashPosition) {
  if (sideBySide_ && SplitterWndLayout::InFixedZone(OwnerWindow(), newSashPosition, GetClientSize().x)) return -1;
  return wxSplitterWindow::OnSashPositionChanging(newSashPosition);
}

void ST_SplitterWnd::OnLeftDown(wxMouseEvent& event) {
  if (!interactive_) return;
  pressedOnHandle_ = GetHandleRect().Contains(event.GetPosition());
  if (!pressedOnHandle_) event.Skip();
}

void ST_SplitterWnd::OnLeftUp(wxMouseEvent& event) {
  if (!interactive_) return;
  if (HasCapture() || !pressedOnHandle_) {
    event.Skip();
    return;
  }
  pressedOnHandle_ = false;
  if (GetHandleRect().Contains(event.GetPosition())) ClickHandle();
}

void ST_SplitterWnd::OnMotion(wxMouseEvent& event) {
  if (!interactive_) return;
  if (!HasCapture() && GetHandleRect().Contains(event.GetPosition())) {
    SetCursor(wxCursor(wxCURSOR_HAND));
    return;
  }
  SetCursor(wxCursor(sideBySide_ ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
  event.Skip();
}
