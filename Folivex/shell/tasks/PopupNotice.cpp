#include "Folivex/shell/tasks/PopupNotice.h"

#include "Folivex/core/WindowNumbers.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/utils.h>

namespace {

const wxColour kGradientTop(140, 185, 241);
const wxColour kLinkStrip(241, 246, 253);
const wxColour kFrameLight(255, 255, 255);
const wxColour kFrameDark(90, 130, 190);
constexpr int kTitleGap = 8;

wxFont TitleFont() {
  return wxFont(wxFontInfo(11).Bold());
}

wxFont BodyFont() {
  return wxFont(wxFontInfo(9));
}

// Splits the body into lines no wider than `width`, breaking between any
// two characters (the text is Chinese, without spaces) and at each line
// feed.
wxArrayString WrapLines(wxWindow* window, const wxString& text, int width) {
  wxArrayString lines;
  const wxFont font = BodyFont();
  wxString line;
  for (const wxUniChar c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      continue;
    }
    wxString longer = line + c;
    int w = 0, h = 0;
    window->GetTextExtent(longer, &w, &h, nullptr, nullptr, &font);
    if (w > width && !line.empty()) {
      lines.push_back(line);
      longer = wxString(c);
    }
    line = longer;
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

int LineHeight(wxWindow* window) {
  const wxFont font = BodyFont();
  int w = 0, h = 0;
  window->GetTextExtent("Ag中", &w, &h, nullptr, nullptr, &font);
  return h + 2;
}

}  // namespace

CPopupNoticeLayout CPopupNotice::Fit(wxWindow* window, const NoticeText& text, bool hasLink, wxArrayString& lines) {
  const auto box = CPopupNoticeLayout::kTextBox;
  const int boxWidth = box.right - box.left;
  const wxFont title = TitleFont();
  int titleWidth = 0, titleHeight = 0;
  window->GetTextExtent(wxString::FromUTF8(text.title), &titleWidth, &titleHeight, nullptr, nullptr, &title);
  lines = WrapLines(window, wxString::FromUTF8(text.body), boxWidth);
  const wxFont body = BodyFont();
  int width = std::min(titleWidth, boxWidth);
  for (const wxString& line : lines) {
    int w = 0, h = 0;
    window->GetTextExtent(line, &w, &h, nullptr, nullptr, &body);
    width = std::max(width, w);
  }
  const int height = titleHeight + kTitleGap + static_cast<int>(lines.size()) * LineHeight(window);
  return CPopupNoticeLayout(width, height, hasLink);
}

CPopupNotice::CPopupNotice(HWND owner, const NoticeText& text, const std::string& linkCommand, bool hasLink)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(text.title), wxDefaultPosition, wxDefaultSize,
              wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxBORDER_NONE),
      owner_(owner), text_(text), linkCommand_(linkCommand), layout_(Fit(this, text, hasLink, bodyLines_)),
      timer_(this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  const wxRect work = wxDisplay(0u).GetClientArea();
  const auto [x, y] = layout_.Place(work.GetRight() + 1, work.GetBottom() + 1);
  SetSize(x, y, layout_.Width(), layout_.Height());
  // Translucent where a compositor can do it; opaque elsewhere.
  if (CanSetTransparent())
    SetTransparent(CPopupNoticeLayout::kTransparency);
  Bind(wxEVT_PAINT, &CPopupNotice::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CPopupNotice::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CPopupNotice::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CPopupNotice::OnMotion, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CPopupNotice::OnCaptureLost, this);
  Bind(wxEVT_ENTER_WINDOW, &CPopupNotice::OnEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &CPopupNotice::OnLeave, this);
  Bind(wxEVT_TIMER, &CPopupNotice::OnTimer, this);
  Bind(wxEVT_CLOSE_WINDOW, &CPopupNotice::OnClose, this);
  timer_.StartOnce(CPopupNoticeLayout::kShowDelayMs);
}

CPopupNotice::~CPopupNotice() {
  timer_.Stop();
}

void CPopupNotice::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this);
  const wxRect all(GetClientSize());
  if (layout_.HasLink()) {
    const int strip = layout_.LinkStripTop();
    dc.GradientFillLinear(wxRect(0, 0, all.width, strip), kGradientTop, *wxWHITE, wxSOUTH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kLinkStrip));
    dc.DrawRectangle(0, strip, all.width, all.height - strip);
    dc.SetPen(wxPen(kGradientTop));
    dc.DrawLine(0, strip, all.width, strip);
  } else {
    dc.GradientFillLinear(all, kGradientTop, *wxWHITE, wxSOUTH);
  }
  // A raised frame: light top and left, dark bottom and right.
  dc.SetPen(wxPen(kFrameLight));
  dc.DrawLine(0, 0, all.width - 1, 0);
  dc.DrawLine(0, 0, 0, all.height - 1);
  dc.SetPen(wxPen(kFrameDark));
  dc.DrawLine(0, all.height - 1, all.width, all.height - 1);
  dc.DrawLine(all.width - 1, 0, all.width - 1, all.height);

  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(*wxBLACK);
  const auto text = layout_.TextRect();
  dc.SetFont(TitleFont());
  int titleWidth = 0, titleHeight = 0;
  const wxString title = wxString::FromUTF8(text_.title);
  dc.GetTextExtent(title, &titleWidth, &titleHeight);
  dc.DrawText(title, text.left + std::max(0, (text.right - text.left - titleWidth) / 2), text.top);
  dc.SetFont(BodyFont());
  int y = text.top + titleHeight + kTitleGap;
  const int lineHeight = LineHeight(this);
  for (const wxString& line : bodyLines_) {
    dc.DrawText(line, text.left, y);
    y += lineHeight;
  }

  if (layout_.HasLink()) {
    const auto link = layout_.LinkRect();
    dc.SetTextForeground(wxColour(0, 0, 255));
    dc.DrawLabel(wxString::FromUTF8("查看>>"), wxRect(link.left, link.top, link.right - link.left,
                                                     link.bottom - link.top),
                 wxALIGN_CENTRE);
  }
  const auto close = layout_.CloseRect();
  dc.SetPen(wxPen(kFrameDark, 2));
  dc.DrawLine(close.left + 4, close.top + 4, close.right - 4, close.bottom - 4);
  dc.DrawLine(close.right - 4, close.top + 4, close.left + 4, close.bottom - 4);
}

void CPopupNotice::OnLeftDown(wxMouseEvent& event) {
  if (layout_.HitTest(event.GetX(), event.GetY()) != 0)
    return;
  dragging_ = true;  // the user may move the notice aside
  dragOffset_ = event.GetPosition();
  CaptureMouse();
}

void CPopupNotice::OnMotion(wxMouseEvent& event) {
  if (dragging_) {
    Move(ClientToScreen(event.GetPosition()) - dragOffset_);
    return;
  }
  SetCursor(layout_.HitTest(event.GetX(), event.GetY()) == 0 ? wxNullCursor : wxCursor(wxCURSOR_HAND));
}

void CPopupNotice::OnCaptureLost(wxMouseCaptureLostEvent&) {
  dragging_ = false;
}

void CPopupNotice::OnLeftUp(wxMouseEvent& event) {
  if (dragging_) {
    dragging_ = false;
    if (HasCapture())
      ReleaseMouse();
    return;
  }
  const int id = layout_.HitTest(event.GetX(), event.GetY());
  if (id == CPopupNoticeLayout::kCloseId) {
    Close();
  } else if (id == CPopupNoticeLayout::kLinkId) {
    PopupNoticeItem item{id, linkCommand_, this};
    SendMessage(owner_, WM_POPUP_NOTIFY, kPopupItemClicked, reinterpret_cast<LPARAM>(&item));
  }
}

void CPopupNotice::OnEnter(wxMouseEvent& event) {
  timer_.Stop();
  event.Skip();
}

void CPopupNotice::OnLeave(wxMouseEvent& event) {
  if (!closed_)
    timer_.StartOnce(CPopupNoticeLayout::kShowDelayMs);
  event.Skip();
}

void CPopupNotice::OnTimer(wxTimerEvent&) {
  // The display is asked where the pointer is: its enter may still be on
  // the way. Leaving starts the time again.
  if (GetScreenRect().Contains(wxGetMousePosition()))
    return;
  Close();
}

void CPopupNotice::OnClose(wxCloseEvent&) {
  if (closed_)
    return;
  closed_ = true;
  timer_.Stop();
  Hide();
  SendMessage(owner_, WM_POPUP_NOTIFY, kPopupStateChanged, reinterpret_cast<LPARAM>(this));
  Destroy();
}

CPopupNotice* ShowPopupNotice(HWND owner, const NoticeText& text, const std::string& linkCommand, bool hasLink) {
  auto* notice = new CPopupNotice(owner, text, linkCommand, hasLink);
  notice->Show();
  return notice;
}

namespace {

CPopupNotice* ShowNotice(int resourceId, const std::vector<std::pair<std::string, std::string>>& values,
                         const std::string& linkCommand, bool hasLink, const std::string& details = std::string()) {
  const auto notice = CPopupNoticeLayout::GetNotice(resourceId);
  if (!notice)
    return nullptr;
  NoticeText text = CPopupNoticeLayout::Fill(*notice, values);
  if (!details.empty())
    text.body += "\n" + details;
  return ShowPopupNotice(GetRegisteredWindow(WindowNumbers::MainFrame), text, linkCommand, hasLink);
}

}  // namespace

CPopupNotice* ShowRtfNotice(int resourceId, const std::string& text, int number, const std::string& linkCommand) {
  return ShowNotice(resourceId, {{"XXX", text}, {"DDD", std::to_string(number)}}, linkCommand, number != 0);
}

CPopupNotice* ShowRtfNoticeWithCounts(int resourceId, int first, int second, const std::string& linkCommand,
                                      const std::string& details) {
  return ShowNotice(resourceId, {{"XXX", std::to_string(first)}, {"YYY", std::to_string(second)}}, linkCommand,
                    first != 0, details);
}

CPopupNotice* ShowRtfNoticePlain(int resourceId, int number, const std::string& details) {
  return ShowNotice(resourceId, {{"DDD", std::to_string(number)}}, std::string(), false, details);
}
