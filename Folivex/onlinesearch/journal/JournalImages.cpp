#include "Folivex/onlinesearch/journal/JournalImages.h"

#include <wx/dcmemory.h>

namespace {

constexpr int kSize = 16;
const wxColour kMask(255, 0, 255);

using Painter = void (*)(wxDC&);

wxBitmap Draw(Painter paint) {
  wxBitmap bitmap(kSize, kSize, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(kMask));
    dc.Clear();
    if (paint) paint(dc);
  }
  bitmap.SetMask(new wxMask(bitmap, kMask));
  return bitmap;
}

void Folder(wxDC& dc, const wxColour& fill, bool open) {
  dc.SetPen(wxPen(wxColour(150, 110, 30)));
  dc.SetBrush(wxBrush(fill));
  dc.DrawRectangle(1, 3, 6, 3);
  if (open) {
    dc.DrawRectangle(1, 5, 13, 9);
    dc.SetBrush(wxBrush(fill.ChangeLightness(120)));
    const wxPoint flap[] = {{3, 8}, {15, 8}, {13, 14}, {1, 14}};
    dc.DrawPolygon(4, flap);
  } else {
    dc.DrawRectangle(1, 5, 14, 9);
  }
}

void Page(wxDC& dc, const wxColour& line, bool selected) {
  dc.SetPen(wxPen(wxColour(90, 100, 120)));
  dc.SetBrush(wxBrush(selected ? wxColour(225, 236, 252) : *wxWHITE));
  dc.DrawRectangle(3, 1, 10, 14);
  dc.SetPen(wxPen(line));
  for (int y = 4; y <= 11; y += 3) dc.DrawLine(5, y, 11, y);
}

void Star(wxDC& dc, int x, int y, int radius, const wxColour& fill, const wxColour& edge) {
  wxPoint points[10];
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? radius : radius * 0.45;
    points[i] = wxPoint(x + static_cast<int>(r * std::cos(angle)), y + static_cast<int>(r * std::sin(angle)));
  }
  dc.SetPen(wxPen(edge));
  dc.SetBrush(fill.IsOk() ? wxBrush(fill) : *wxTRANSPARENT_BRUSH);
  dc.DrawPolygon(10, points);
}

const wxColour kGold(240, 180, 20);
const wxColour kEdge(190, 130, 0);

}  // namespace

wxImageList* CreateJournalTreeImages() {
  auto* images = new wxImageList(kSize, kSize, true, 10);
  const Painter painters[] = {
      [](wxDC& dc) { Folder(dc, wxColour(250, 215, 110), false); },
      [](wxDC& dc) { Folder(dc, wxColour(250, 215, 110), true); },
      [](wxDC& dc) { Page(dc, wxColour(150, 160, 180), false); },
      [](wxDC& dc) { Page(dc, wxColour(60, 110, 200), true); },
      [](wxDC& dc) {
        Folder(dc, wxColour(250, 200, 90), false);
        Star(dc, 8, 10, 4, kGold, kEdge);
      },
      [](wxDC& dc) {
        Folder(dc, wxColour(250, 200, 90), true);
        Star(dc, 8, 10, 4, kGold, kEdge);
      },
      [](wxDC& dc) {
        Page(dc, wxColour(150, 160, 180), false);
        Star(dc, 11, 11, 4, kGold, kEdge);
      },
      [](wxDC& dc) {
        Page(dc, wxColour(60, 110, 200), true);
        Star(dc, 11, 11, 4, kGold, kEdge);
      },
  };
  for (Painter paint : painters) images->Add(Draw(paint));
  wxImageList* marks = CreateJournalMarkImages();
  images->Add(marks->GetBitmap(0));
  images->Add(marks->GetBitmap(1));
  delete marks;
  return images;
}

wxImageList* CreateJournalMarkImages() {
  auto* marks = new wxImageList(kSize, kSize, true, 3);
  marks->Add(Draw([](wxDC& dc) { Star(dc, 8, 8, 7, kGold, kEdge); }));
  marks->Add(Draw([](wxDC& dc) { Star(dc, 8, 8, 7, wxNullColour, wxColour(170, 170, 170)); }));
  marks->Add(Draw(nullptr));
  return marks;
}
