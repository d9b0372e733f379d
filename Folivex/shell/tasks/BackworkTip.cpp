/*
 * Shows the running background tasks in a small window that is made on the first task state, then
 * hidden and shown again as rows come and go. SetTaskState passes each change to the layout and
 * fits the window to the new height; OnPaint draws the rows from the layout's positions, and the
 * mouse handlers ask the layout what was hit. The tip is either on the screen or an icon in the
 * notification area, and FollowShownTasks must run after each switch so that the animation timer
 * matches. Until CreateWindow has run there is no handle, which is why several methods test for
 * it.
 */
#include "Folivex/shell/tasks/BackworkTip.h"

#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/startup/TaskBarNotifyArea.h"
#include "Folivex/ui/BitmapHandling.h"
#include "Platform/ProgramFolder.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/FulltextDownloadManager.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/settings.h>

namespace {

// Redraws run the animation; a frame lasts 100 ms.
constexpr int kAnimationMs = 100;
const wxColour kBorder(186, 201, 219);
const wxColour kGradientBottom(220, 231, 245);

std::filesystem::path PictureFolder() {
  return Platform::GetProgramFolder() / "image" / "BackworkTip";
}

// An unreadable file gives an invalid bitmap, not an error. It still takes its place in the set,
// so the frame numbers keep matching the files, and the drawing code skips it.
wxBitmap Picture(const std::string& name) {
  const wxImage image = LoadPicture(PictureFolder() / name);
  return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

CBackworkTipLayout::Rect ToRect(const wxRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

}  // namespace

CBackworkTip::CBackworkTip(CFulltextDownloadManager* fulltext)
    : fulltext_(fulltext), tray_(CreateTaskBarNotifyArea()), animation_(this) {
  // The handle is never reused: a manager that outlives the tip tells nobody.
  if (fulltext)
    fulltext->SetCountWindow(GetSafeHwnd(), kCountMessage);
}

CBackworkTip::~CBackworkTip() {
  animation_.Stop();
  tray_.Remove();
  if (GetHandle())
    Hide();
}

void CBackworkTip::CreateWindow() {
  const wxRect workArea = wxDisplay(0u).GetClientArea();
  const auto place = CBackworkTipLayout::InitialPlace(ToRect(workArea));
  Create(nullptr, wxID_ANY, wxString(), wxPoint(place.left, place.top), wxSize(place.width, place.height),
         wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxBORDER_NONE);
  // The system then leaves the background alone. OnPaint covers the whole client area through a
  // buffer, so the frequent redraws do not flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  tray_.SetNotifyWindow(GetSafeHwnd(), kTrayMessage);
  LoadPictures();
  Bind(wxEVT_PAINT, &CBackworkTip::OnPaint, this);
  Bind(wxEVT_TIMER, &CBackworkTip::OnTimer, this);
  Bind(wxEVT_LEFT_DOWN, &CBackworkTip::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CBackworkTip::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CBackworkTip::OnMotion, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CBackworkTip::OnCaptureLost, this);
}

// May be called after any change: the timer is touched only when its state has to differ, because
// starting a running timer again would restart its interval and delay the next frame.
void CBackworkTip::FollowShownTasks() {
  // The pictures move only while a task's row is on the screen: a hidden
  // or minimised tip wakes the program for nothing.
  const bool run = GetHandle() && layout_.Visible() && !tray_.IsShown() && IsShown();
  if (run && !animation_.IsRunning())
    animation_.Start(kAnimationMs);
  else if (!run && animation_.IsRunning())
    animation_.Stop();
}

void CBackworkTip::LoadPictures() {
  // All pictures are read once; a missing one leaves an empty place.
  minimise_ = Picture("winmin.png");
  // The still goes in first, so index 0 is the still and the frames start at 1, as FrameIndex
  // expects. This must run only once per tip, since a second run would append every picture again.
  for (const int key : {1, 2, 4, 8})
    for (const std::string& name : CBackworkTipLayout::PictureFiles(key))
      pictures_[key].push_back(Picture(name));
  // The set for key 1 has an entry even when its file is missing, so front() is valid and only the
  // bitmap needs the test.
  if (const wxBitmap& still = pictures_[1].front(); still.IsOk())
    icon_.CopyFromBitmap(still);
}

void CBackworkTip::SetTaskState(int kind, int state) {
  layout_.SetTaskState(kind, state);
  // The window is made even when the state leaves no row to show; it is then hidden just below.
  if (!GetHandle())
    CreateWindow();
  if (!layout_.Visible()) {
    Hide();
    FollowShownTasks();
    return;
  }
  // Starts from the window's present place, so a tip the user has dragged elsewhere stays there.
  // With rows 1 and 4 shown, the height becomes 85.
  const auto rect = CBackworkTipLayout::Resize(ToRect(GetScreenRect()), layout_.Height());
  SetSize(rect.left, rect.top, rect.width, rect.height);
  // While the tip is an icon, a new task changes its size and rows but does not bring it back.
  if (!tray_.IsShown())
    Show();
  FollowShownTasks();
  Refresh();
}

void CBackworkTip::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.GradientFillLinear(wxRect(size), *wxWHITE, kGradientBottom, wxSOUTH);
  dc.SetPen(wxPen(kBorder));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(wxRect(size));
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetPen(wxPen(dc.GetTextForeground()));

  const int done = fulltext_ ? fulltext_->GetDoneCount() : 0;
  const int listed = fulltext_ ? fulltext_->GetItemCount() : 0;
  const unsigned long long tick = static_cast<unsigned long long>(wxGetLocalTimeMillis().GetValue());
  int y = CBackworkTipLayout::kRowTop;
  // Rebuilt with each drawing, so a row that has gone leaves no text behind for DrawnText.
  drawn_.clear();
  for (const int kind : layout_.ShownKinds()) {
    const auto text = CBackworkTipLayout::TextPosition(y);
    drawn_[kind] = CBackworkTipLayout::RowText(kind, done, listed);
    dc.DrawText(wxString::FromUTF8(drawn_[kind]), text.x, text.y);
    const auto link = CBackworkTipLayout::LinkPosition(y);
    dc.DrawText(wxString::FromUTF8("终止"), link.x, link.y);
    // Underlines the link over x 185 to 211, the same span HitTest accepts as a click on it.
    dc.DrawLine(185, y + 15, 211, y + 15);

    const auto& set = pictures_[CBackworkTipLayout::PictureKey(kind)];
    const auto still = CBackworkTipLayout::StillPosition(y);
    if (!set.empty() && set.front().IsOk())
      dc.DrawBitmap(set.front(), still.x, still.y, true);
    // The index is 0 when the set has no frames; only the still is drawn then, and an empty set is
    // never indexed.
    const int index = CBackworkTipLayout::FrameIndex(kind, tick, static_cast<int>(set.size()));
    const auto frame = CBackworkTipLayout::FramePosition(kind, y);
    if (index > 0 && set[static_cast<std::size_t>(index)].IsOk())
      dc.DrawBitmap(set[static_cast<std::size_t>(index)], frame.x, frame.y, true);
    y += CBackworkTipLayout::kRowStep;
  }
  if (minimise_.IsOk()) {
    const auto box = CBackworkTipLayout::MinimisePosition(size.x);
    dc.DrawBitmap(minimise_, box.x, box.y, true);
  }
}

std::string CBackworkTip::DrawnText(int kind) const {
  const auto found = drawn_.find(kind);
  return found != drawn_.end() ? found->second : std::string();
}

void CBackworkTip::OnTimer(wxTimerEvent&) {
  if (IsShown())
    Refresh(false);
}

void CBackworkTip::OnLeftDown(wxMouseEvent& event) {
  const auto hit = layout_.HitTest({event.GetX(), event.GetY()}, GetClientSize().x);
  if (hit.kind != CBackworkTipLayout::HitKind::Caption)
    return;
  // Any point but the links and the box drags the window.
  dragging_ = true;
  // Keeps the point that was pressed, and the capture keeps the motion events coming when the
  // pointer leaves the small window.
  dragOffset_ = event.GetPosition();
  CaptureMouse();
}

void CBackworkTip::OnMotion(wxMouseEvent& event) {
  if (dragging_) {
    // The window has no border, so its client origin is its corner. Pressed at (30, 10) and moved
    // to screen point (530, 410), it goes to (500, 400).
    Move(ClientToScreen(event.GetPosition()) - dragOffset_);
    return;
  }
  const auto hit = layout_.HitTest({event.GetX(), event.GetY()}, GetClientSize().x);
  SetCursor(hit.kind == CBackworkTipLayout::HitKind::Caption ? wxNullCursor : wxCursor(wxCURSOR_HAND));
}

// The capture is already gone here, so the drag just ends; releasing the mouse again would be an
// error.
void CBackworkTip::OnCaptureLost(wxMouseCaptureLostEvent&) {
  dragging_ = false;
}

void CBackworkTip::OnLeftUp(wxMouseEvent& event) {
  // A drag ends before any hit test, so letting go over a link or the box neither stops a task nor
  // minimises the tip.
  if (dragging_) {
    dragging_ = false;
    if (HasCapture())
      ReleaseMouse();
    return;
  }
  const auto hit = layout_.HitTest({event.GetX(), event.GetY()}, GetClientSize().x);
  // A link hit below the last row has kind 0 and is not posted. The row itself stays until
  // SetTaskState removes it.
  if (hit.kind == CBackworkTipLayout::HitKind::Minimise)
    Minimise();
  else if (hit.kind == CBackworkTipLayout::HitKind::StopLink && hit.taskKind != 0)
    PostMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_TASK_STOP, static_cast<WPARAM>(hit.taskKind), 0);
}

void CBackworkTip::Minimise() {
  if (tray_.SetIcon(&icon_, "Folivex后台任务"))
    Hide();
  FollowShownTasks();
}

void CBackworkTip::Restore() {
  // The icon goes first, because FollowShownTasks keeps the animation stopped while it is shown.
  tray_.Remove();
  if (IsIconized())
    Iconize(false);
  // A late notice of the tip's first mapping, come after the minimise hid
  // it, marks it shown again though nothing is on the screen, and a plain
  // Show would then do nothing: it is hidden anew first.
  if (layout_.Visible()) {
    Hide();
    Show();
  }
  FollowShownTasks();
  Raise();
}

LRESULT CBackworkTip::WindowProc(UINT message, WPARAM, LPARAM lParam) {
  if (message == kTrayMessage && lParam == WM_LBUTTONUP)
    Restore();
  // A record's end is drawn now, not at the animation's next frame: the
  // last one's is followed at once by the batch's end, which takes the row
  // away.
  if (message == kCountMessage && GetHandle() && IsShown() && layout_.IsShown(kTaskFulltextDownload)) {
    // Refresh only marks the window for drawing; Update paints it before this returns, so
    // DrawnText then gives the new counts.
    Refresh(false);
    Update();
  }
  return 0;
}
