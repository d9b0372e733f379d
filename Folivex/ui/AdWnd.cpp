#include "Folivex/ui/AdWnd.h"

#include <system_error>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/ui/BitmapHandling.h"
#include "Folivex/ui/ProgramFileLookup.h"
#include "Folivex/ui/TipWnd.h"
#include "Platform/MessageWindow.h"
#include "Platform/Process.h"
#include "SRC/WebPageOpen.h"

namespace {

wxColour ColourOf(std::uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

CAdWnd::CAdWnd(int colorTheme) : background_(ColourOf(AdBackgroundForTheme(colorTheme).value_or(kAdWhite))) {
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); });
}

CAdWnd::~CAdWnd() { timer_.Stop(); }

bool CAdWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size) {
  if (!wxWindow::Create(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE)) return false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetCursor(wxCursor(wxCURSOR_HAND));
  Bind(wxEVT_PAINT, &CAdWnd::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CAdWnd::OnLeftDown, this);
  tip_ = new CTipWnd;
  tip_->Create(this);
  const auto relay = [this](wxMouseEvent& event) {
    tip_->RelayEvent(event);
    event.Skip();
  };
  Bind(wxEVT_MOTION, relay);
  Bind(wxEVT_LEFT_DOWN, relay);
  Bind(wxEVT_RIGHT_DOWN, relay);
  Bind(wxEVT_MIDDLE_DOWN, relay);
  messages_ = std::make_unique<Platform::MessageWindow>(this, [this](UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_THEME_CHANGED) SetColorTheme(static_cast<int>(wParam));
    return LRESULT(0);
  });
  return true;
}

void CAdWnd::AddItem(const std::filesystem::path& file, const std::string& link, const std::string& tip,
                     int movieHeight, int movieWidth) {
  items_.Add({file, link, tip, movieHeight, movieWidth});
}

void CAdWnd::ShowNextItem() {
  const AdItem* item = items_.Next();
  if (!item) return;
  ShowFile(item->file);
  Refresh();
  tip_->SetText(item->tip);
}

void CAdWnd::ShowFile(const std::filesystem::path& path) {
  if (IsFilmFile(path)) return;
  const wxImage picture = LoadPicture(path);
  hasPicture_ = picture.IsOk();
  picture_ = hasPicture_ ? wxBitmap(picture) : wxBitmap();
}

void CAdWnd::StartRotation(int interval) {
  if (interval > 0) timer_.Start(interval);
}

void CAdWnd::OnTimer() {
  if (items_.Empty())
    timer_.Stop();
  else
    ShowNextItem();
}

int CAdWnd::GetContentHeight() const {
  return AdContentHeight(hasPicture_, hasPicture_ ? picture_.GetHeight() : 0, hasMovie_, items_.Current());
}

void CAdWnd::SetColorTheme(int theme) {
  if (const std::optional<std::uint32_t> colour = AdBackgroundForTheme(theme)) background_ = ColourOf(*colour);
}

void CAdWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  if (!hasPicture_ && !hasMovie_) {
    dc.SetBackground(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE);
    dc.Clear();
    return;
  }
  dc.SetBackground(wxBrush(background_));
  dc.Clear();
  if (!hasPicture_) return;
  const wxRect client = GetClientRect();
  const AdPicturePlacement place = PlaceAdPicture(client.GetLeft(), client.GetRight() + 1, leftMargin_,
                                                  picture_.GetWidth());
  if (place.width <= 0) return;
  wxMemoryDC source(picture_);
  dc.Blit(place.left, place.top, place.width, picture_.GetHeight(), &source, 0, 0);
}

void CAdWnd::OnLeftDown(wxMouseEvent& event) {
  const AdItem* item = items_.Current();
  if (!item || item->link.empty()) {
    event.Skip();
    return;
  }
  OpenLink(item->link);
}

void CAdWnd::OpenLink(const std::string& link) {
  switch (ClassifyAdLink(link)) {
    case AdLinkKind::None: return;
    case AdLinkKind::Program: {
      const std::filesystem::path program(link);
      // One player is enough: a click while it runs starts no second one.
      if (!IsProgramFile(program) || Platform::IsProcessRunning(program.filename().string())) return;
      Platform::CProcess player;
      player.Start(program, {});
      return;
    }
    case AdLinkKind::Open: {
      const wxString target = wxString::FromUTF8(link.c_str());
      if (target.StartsWith("http://") || target.StartsWith("https://"))
        OpenWebPage(link, this);
      else
        wxLaunchDefaultApplication(target);
      return;
    }
  }
}
