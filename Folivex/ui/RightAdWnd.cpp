#include "Folivex/ui/RightAdWnd.h"

#include <system_error>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include "Folivex/ui/AdItems.h"
#include "Folivex/ui/BitmapHandling.h"
#include "Platform/ProgramFolder.h"

namespace {

wxBitmap Load(const std::filesystem::path& file) {
  const wxImage picture = LoadPicture(file);
  return picture.IsOk() ? wxBitmap(picture) : wxBitmap();
}

bool Exists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error);
}

}  // namespace

CRightAdWnd::CRightAdWnd() : CAdWnd(0) {}

CRightAdWnd* CRightAdWnd::CreateFromConfig(wxWindow* parent, wxWindowID id) {
  const RightBanner::Settings settings = RightBanner::ReadSettings(Platform::GetProgramFolder());
  if (settings.items.empty()) return nullptr;
  auto* banner = new CRightAdWnd();
  banner->Create(parent, id);
  banner->SetMode(settings.mode);
  banner->SetLeftMargin(2);
  for (const RightBanner::Item& item : settings.items)
    banner->AddItem(item.file, item.link, item.tip, item.movieHeight, item.movieWidth);
  banner->Bind(wxEVT_PAINT, &CRightAdWnd::OnPaint, banner);
  banner->Bind(wxEVT_SET_CURSOR, &CRightAdWnd::OnSetCursor, banner);
  banner->ShowNextItem();
  banner->StartRotation(settings.interval);
  banner->SetMinSize(wxSize(-1, banner->GetContentHeight()));
  return banner;
}

void CRightAdWnd::SetColorTheme(int) {}

void CRightAdWnd::ShowFile(const std::filesystem::path& path) {
  if (IsFilmFile(path)) return;
  middle_ = wxBitmap();
  right_ = wxBitmap();
  if (mode_ == RightBanner::kStretch) {
    const RightBanner::StretchPieces pieces = RightBanner::StretchPiecesOf(path);
    if (!pieces.middle.empty() && Exists(path) && Exists(pieces.middle) && Exists(pieces.right)) {
      picture_ = Load(path);
      middle_ = Load(pieces.middle);
      right_ = Load(pieces.right);
      hasPicture_ = picture_.IsOk() && middle_.IsOk() && right_.IsOk();
      return;
    }
    mode_ = RightBanner::kMiddle;
  }
  picture_ = Load(path);
  hasPicture_ = picture_.IsOk();
}

void CRightAdWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxRect client = GetClientRect();
  const RightBanner::Painting painting = RightBanner::PlaceBanner(
      mode_, client.GetLeft(), client.GetRight() + 1, leftMargin_, hasPicture_ ? picture_.GetWidth() : 0,
      middle_.IsOk() ? middle_.GetWidth() : 0, right_.IsOk() ? right_.GetWidth() : 0, hasMovie_);
  dc.SetBackground(*wxWHITE_BRUSH);
  if (painting.fill || painting.draws.empty()) dc.Clear();
  wxBitmap* pieces[] = {&picture_, &middle_, &right_};
  for (const RightBanner::Draw& draw : painting.draws) {
    wxBitmap& picture = *pieces[draw.piece];
    wxMemoryDC source(picture);
    dc.StretchBlit(draw.x, 3, draw.width, picture.GetHeight(), &source, draw.sourceX, 0, draw.sourceWidth,
                   picture.GetHeight());
  }
}

void CRightAdWnd::OnSetCursor(wxSetCursorEvent& event) {
  const AdItem* item = items_.Current();
  if (item && !item->link.empty()) event.SetCursor(wxCursor(wxCURSOR_HAND));
}
