#include "FolAtUpd/UpdateNoticePopup.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

constexpr unsigned char kTransparency = 230;
// Above the bottom of the work area.
constexpr int kLift = 20;
constexpr int kBandHeight = 20;
const wxColour kGradientTop(140, 185, 241);
const wxColour kBand(241, 246, 253);

std::vector<CUpdateNoticePopup*>& ShownPopups() {
  static std::vector<CUpdateNoticePopup*> popups;
  return popups;
}

// Breaks the text into lines no wider than `width`, between any two
// characters: Chinese text has no blanks to break at. Past `maxLines` lines
// (when > 0) the last one ends in "…" within the width.
wxString WrapByCharacter(const wxWindow& item, const wxString& text, int width, int maxLines) {
  wxString wrapped;
  wxString line;
  int lineWidth = 0;
  int lines = 0;
  const auto full = [&] { return maxLines > 0 && lines + 1 >= maxLines; };
  const auto breakLine = [&] {
    wrapped << line << '\n';
    line.clear();
    lineWidth = 0;
    ++lines;
  };
  for (const wxUniChar c : text) {
    const int charWidth = c == '\n' ? 0 : item.GetTextExtent(wxString(c)).x;
    if ((c == '\n' || (lineWidth + charWidth > width && !line.empty())) && full()) {
      const wxString ellipsis(wxUniChar(0x2026));
      const int ellipsisWidth = item.GetTextExtent(ellipsis).x;
      while (!line.empty() && item.GetTextExtent(line).x + ellipsisWidth > width) line.RemoveLast();
      return wrapped << line << ellipsis;
    }
    if (c == '\n') {
      breakLine();
      continue;
    }
    if (lineWidth + charWidth > width && !line.empty()) breakLine();
    line << c;
    lineWidth += charWidth;
  }
  return wrapped << line;
}

}  // namespace

CUpdateNoticePopup::CUpdateNoticePopup(wxWindow* parent, bool band, LinkHandler onLink)
    : wxFrame(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
              wxBORDER_SIMPLE | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT),
      band_(band),
      onLink_(std::move(onLink)),
      closeTimer_(this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CUpdateNoticePopup::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CUpdateNoticePopup::OnDragStart, this);
  Bind(wxEVT_MOTION, &CUpdateNoticePopup::OnDrag, this);
  Bind(wxEVT_LEFT_UP, &CUpdateNoticePopup::OnDragEnd, this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseNow(); });
}

CUpdateNoticePopup::~CUpdateNoticePopup() {
  auto& shown = ShownPopups();
  shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
}

wxStaticText* CUpdateNoticePopup::AddText(wxPoint at, const std::string& text, int wrapWidth, bool bold,
                                          const wxColour& colour, int maxLines) {
  auto* item = new wxStaticText(this, wxID_ANY, "", at);
  if (bold) item->SetFont(item->GetFont().Bold());
  item->SetForegroundColour(colour);
  // As text: no mnemonics, no markup.
  const wxString label = wxString::FromUTF8(text);
  item->SetLabelText(wrapWidth > 0 ? WrapByCharacter(*item, label, wrapWidth, maxLines) : label);
  item->SetSize(item->GetBestSize());
  return item;
}

int CUpdateNoticePopup::WrappedLines(const std::string& text, int wrapWidth) const {
  return static_cast<int>(WrapByCharacter(*this, wxString::FromUTF8(text), wrapWidth, 0).Freq('\n')) + 1;
}

void CUpdateNoticePopup::AddLink(wxPoint at, const std::string& text, int id, const std::string& target, bool asLink,
                                 const wxColour& colour) {
  wxStaticText* item = AddText(at, text, 0, false, asLink ? colour : *wxBLACK);
  if (!asLink) return;
  item->SetFont(item->GetFont().Underlined());
  item->SetCursor(wxCursor(wxCURSOR_HAND));
  item->Bind(wxEVT_LEFT_UP, [this, id](wxMouseEvent&) { ClickLink(id); });
  links_.push_back({id, target, item});
}

void CUpdateNoticePopup::AddPicture(wxPoint at, const wxBitmap& picture) {
  if (picture.IsOk()) new wxStaticBitmap(this, wxID_ANY, picture, at);
}

void CUpdateNoticePopup::AddCloseButton(wxPoint at, const wxBitmap& picture) {
  wxWindow* button = picture.IsOk() ? static_cast<wxWindow*>(new wxStaticBitmap(this, wxID_ANY, picture, at))
                                    : new wxStaticText(this, wxID_ANY, "×", at);
  button->SetCursor(wxCursor(wxCURSOR_HAND));
  button->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { CloseNow(); });
}

void CUpdateNoticePopup::Popup(wxSize size) {
  SetClientSize(size);
  const wxRect area = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(GetParent())))).GetClientArea();
  int bottom = area.GetBottom() + 1 - kLift;
  for (const CUpdateNoticePopup* other : ShownPopups()) bottom = std::min(bottom, other->GetPosition().y);
  const wxSize outer = GetSize();
  Move(area.GetRight() + 1 - outer.GetWidth(), bottom - outer.GetHeight());
  SetTransparent(kTransparency);
  ShownPopups().push_back(this);
  // The toolkit here has no fade for windows: the popup appears at once.
  ShowWithoutActivating();
  closeTimer_.StartOnce(kShowMilliseconds);
}

const std::vector<CUpdateNoticePopup*>& CUpdateNoticePopup::Shown() { return ShownPopups(); }

wxWindow* CUpdateNoticePopup::LinkItem(int id) const {
  for (const Link& link : links_)
    if (link.id == id) return link.item;
  return nullptr;
}

void CUpdateNoticePopup::ClickLink(int id) {
  for (const Link& link : links_) {
    if (link.id != id) continue;
    if (onLink_) onLink_(link.id, link.target);
    break;
  }
  CloseNow();
}

void CUpdateNoticePopup::CloseNow() {
  closeTimer_.Stop();
  auto& shown = ShownPopups();
  shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
  Hide();
  Destroy();
}

void CUpdateNoticePopup::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxRect all = GetClientRect();
  wxRect gradient = all;
  if (band_) gradient.height = std::max(0, all.height - kBandHeight);
  dc.GradientFillLinear(gradient, kGradientTop, *wxWHITE, wxSOUTH);
  if (band_) {
    const wxRect band(0, gradient.height, all.width, all.height - gradient.height);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kBand));
    dc.DrawRectangle(band);
    dc.SetPen(wxPen(kGradientTop));
    dc.DrawLine(0, band.y, all.width, band.y);
  }
}

void CUpdateNoticePopup::OnDragStart(wxMouseEvent& event) {
  dragging_ = true;
  dragOffset_ = event.GetPosition();
  CaptureMouse();
}

void CUpdateNoticePopup::OnDrag(wxMouseEvent& event) {
  if (!dragging_ || !event.Dragging()) return;
  Move(ClientToScreen(event.GetPosition()) - dragOffset_);
}

void CUpdateNoticePopup::OnDragEnd(wxMouseEvent&) {
  if (!dragging_) return;
  dragging_ = false;
  if (HasCapture()) ReleaseMouse();
}
