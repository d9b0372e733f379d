#include "Folivex/library/views/LibraryImages.h"

#include "Folivex/library/views/FolderNodes.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 16;

using Painter = std::function<void(wxGraphicsContext&)>;

wxBitmap Draw(const Painter& paint) {
  wxImage image(kSize, kSize);
  image.InitAlpha();
  std::fill_n(image.GetAlpha(), kSize * kSize, 0);
  {
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    paint(*gc);
  }
  return wxBitmap(image);
}

void Pen(wxGraphicsContext& gc, const wxColour& colour, double width) {
  gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width)));
}

void Fill(wxGraphicsContext& gc, const wxColour& fill, const wxColour& line) {
  gc.SetBrush(wxBrush(fill));
  Pen(gc, line, 1);
}

// --- row pictures ---------------------------------------------------------------

void Dot(wxGraphicsContext& gc, const wxColour& colour) {
  Fill(gc, colour, colour.ChangeLightness(70));
  gc.DrawEllipse(4, 4, 8, 8);
}

void OpenBook(wxGraphicsContext& gc) {
  Fill(gc, wxColour(250, 250, 245), wxColour(120, 120, 120));
  gc.DrawRectangle(2.5, 4.5, 5.5, 8);
  gc.DrawRectangle(8, 4.5, 5.5, 8);
}

void Star(wxGraphicsContext& gc, const wxColour& colour, double cx, double cy, double r) {
  wxGraphicsPath path = gc.CreatePath();
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 == 0 ? r : r * 0.45;
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double x = cx + radius * std::cos(angle);
    const double y = cy + radius * std::sin(angle);
    if (i == 0)
      path.MoveToPoint(x, y);
    else
      path.AddLineToPoint(x, y);
  }
  path.CloseSubpath();
  Fill(gc, colour, colour.ChangeLightness(60));
  gc.DrawPath(path);
}

void Heart(wxGraphicsContext& gc) {
  Fill(gc, wxColour(220, 40, 60), wxColour(160, 20, 40));
  gc.DrawEllipse(9, 9, 3.5, 3.5);
  gc.DrawEllipse(11.5, 9, 3.5, 3.5);
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(9.2, 11.5);
  path.AddLineToPoint(15, 11.5);
  path.AddLineToPoint(12.1, 15);
  path.CloseSubpath();
  gc.DrawPath(path);
}

void Flag(wxGraphicsContext& gc, const wxColour& colour) {
  Pen(gc, wxColour(90, 90, 90), 1);
  gc.StrokeLine(4.5, 2, 4.5, 14);
  Fill(gc, colour, colour.ChangeLightness(70));
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(5, 2.5);
  path.AddLineToPoint(13, 5);
  path.AddLineToPoint(5, 8.5);
  path.CloseSubpath();
  gc.DrawPath(path);
}

void Page(wxGraphicsContext& gc, bool withText) {
  Fill(gc, *wxWHITE, wxColour(110, 110, 110));
  gc.DrawRectangle(3.5, 1.5, 9, 13);
  if (!withText) return;
  Pen(gc, wxColour(70, 110, 170), 1);
  for (double y = 4.5; y < 13; y += 2) gc.StrokeLine(5, y, 11, y);
}

void Clip(wxGraphicsContext& gc) {
  Fill(gc, wxColour(230, 60, 40), wxColour(150, 30, 20));
  gc.DrawRoundedRectangle(9, 7, 6, 8, 1.5);
}

void Link(wxGraphicsContext& gc) {
  Fill(gc, wxColour(60, 170, 80), wxColour(30, 110, 50));
  gc.DrawEllipse(8.5, 8.5, 6.5, 6.5);
}

void PdfMark(wxGraphicsContext& gc, const wxColour& colour) {
  Fill(gc, colour, colour.ChangeLightness(60));
  gc.DrawRoundedRectangle(2, 3, 12, 10, 2);
  Pen(gc, *wxWHITE, 1.5);
  gc.StrokeLine(5, 8, 7, 10);
  gc.StrokeLine(7, 10, 11, 6);
}

const wxColour kMarkColours[] = {wxColour(230, 80, 60), wxColour(240, 160, 40), wxColour(60, 160, 70),
                                 wxColour(60, 120, 220), wxColour(150, 80, 200)};

// --- tree pictures ----------------------------------------------------------------

void Folder(wxGraphicsContext& gc, const wxColour& colour, bool open) {
  Fill(gc, colour, colour.ChangeLightness(60));
  gc.DrawRoundedRectangle(1.5, 3.5, 6, 3, 1);
  if (open) {
    gc.DrawRectangle(1.5, 5.5, 12, 8);
    Fill(gc, colour.ChangeLightness(130), colour.ChangeLightness(60));
    wxGraphicsPath lid = gc.CreatePath();
    lid.MoveToPoint(3.5, 8);
    lid.AddLineToPoint(15, 8);
    lid.AddLineToPoint(13.5, 13.5);
    lid.AddLineToPoint(1.5, 13.5);
    lid.CloseSubpath();
    gc.DrawPath(lid);
  } else {
    gc.DrawRectangle(1.5, 5.5, 13, 8);
  }
}

void Bell(wxGraphicsContext& gc) {
  Fill(gc, wxColour(250, 200, 40), wxColour(170, 120, 10));
  gc.DrawEllipse(9, 8, 6, 6);
}

void Books(wxGraphicsContext& gc) {
  const wxColour colours[] = {wxColour(200, 60, 50), wxColour(50, 110, 190), wxColour(60, 150, 80)};
  for (int i = 0; i < 3; ++i) {
    Fill(gc, colours[i], colours[i].ChangeLightness(60));
    gc.DrawRectangle(2.5 + i * 4, 2.5 + (i == 1 ? 1 : 0), 3.5, 11);
  }
}

void Bin(wxGraphicsContext& gc) {
  Fill(gc, wxColour(170, 180, 190), wxColour(90, 100, 110));
  gc.DrawRectangle(3.5, 5.5, 9, 9);
  gc.DrawRectangle(2.5, 3.5, 11, 2);
  Pen(gc, wxColour(90, 100, 110), 1);
  for (double x = 6; x < 12; x += 2.5) gc.StrokeLine(x, 7, x, 13);
}

void Lens(wxGraphicsContext& gc) {
  Fill(gc, wxColour(210, 230, 250), wxColour(40, 90, 160));
  gc.DrawEllipse(2.5, 2.5, 8, 8);
  Pen(gc, wxColour(40, 90, 160), 2.5);
  gc.StrokeLine(9.5, 9.5, 14, 14);
}

void Funnel(wxGraphicsContext& gc) {
  Fill(gc, wxColour(120, 80, 190), wxColour(70, 40, 130));
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(2, 3);
  path.AddLineToPoint(14, 3);
  path.AddLineToPoint(9.5, 8.5);
  path.AddLineToPoint(9.5, 14);
  path.AddLineToPoint(6.5, 12.5);
  path.AddLineToPoint(6.5, 8.5);
  path.CloseSubpath();
  gc.DrawPath(path);
}

std::unique_ptr<wxImageList> ImageList(const std::vector<Painter>& painters) {
  auto list = std::make_unique<wxImageList>(kSize, kSize, true, static_cast<int>(painters.size()));
  for (const Painter& paint : painters) list->Add(Draw(paint));
  return list;
}

}  // namespace

std::unique_ptr<wxImageList> MakeListRowImages() {
  const wxColour unread(40, 110, 220);
  const wxColour read(180, 180, 180);
  const wxColour essence(240, 180, 20);
  std::vector<Painter> painters;
  for (const bool favourite : {false, true}) {
    painters.push_back([=](wxGraphicsContext& gc) {
      Dot(gc, unread);
      if (favourite) Heart(gc);
    });
    painters.push_back([=](wxGraphicsContext& gc) {
      OpenBook(gc);
      if (favourite) Heart(gc);
    });
    painters.push_back([=](wxGraphicsContext& gc) {
      Star(gc, essence, 8, 8, 6.5);
      if (favourite) Heart(gc);
    });
  }
  painters.push_back([](wxGraphicsContext& gc) { Page(gc, false); });
  painters.push_back([](wxGraphicsContext& gc) { Page(gc, true); });
  for (const bool favourite : {false, true})
    for (const wxColour& colour : kMarkColours)
      painters.push_back([=](wxGraphicsContext& gc) {
        Flag(gc, colour);
        if (favourite) Heart(gc);
      });
  for (const bool fullText : {true, false})
    for (const bool abstract : {false, true})
      painters.push_back([=](wxGraphicsContext& gc) {
        Page(gc, abstract);
        if (fullText)
          Clip(gc);
        else
          Link(gc);
      });
  painters.push_back([](wxGraphicsContext& gc) { PdfMark(gc, wxColour(60, 150, 90)); });
  painters.push_back([](wxGraphicsContext& gc) { PdfMark(gc, wxColour(200, 70, 60)); });
  return ImageList(painters);
}

std::unique_ptr<wxImageList> MakeFolderTreeImages() {
  const wxColour yellow(245, 200, 80);
  const wxColour alert(250, 150, 60);
  std::vector<Painter> painters(kFolderImageCount);
  painters[kImageRoot] = Books;
  painters[kImageAlert] = [=](wxGraphicsContext& gc) {
    Folder(gc, alert, false);
    Bell(gc);
  };
  painters[kImageAlertOpen] = [=](wxGraphicsContext& gc) {
    Folder(gc, alert, true);
    Bell(gc);
  };
  painters[kImageUnderAlert] = [=](wxGraphicsContext& gc) { Folder(gc, alert, false); };
  painters[kImageUnderAlertOpen] = [=](wxGraphicsContext& gc) { Folder(gc, alert, true); };
  const struct {
    int plain;
    wxColour colour;
  } builtIn[] = {{kImageFolder2, wxColour(90, 150, 230)},
                 {kImageFolder3, wxColour(120, 190, 110)},
                 {kImageFolder4, wxColour(80, 190, 200)},
                 {kImageFolder, yellow}};
  for (const auto& folder : builtIn) {
    painters[folder.plain] = [=](wxGraphicsContext& gc) { Folder(gc, folder.colour, false); };
    painters[folder.plain + 1] = [=](wxGraphicsContext& gc) { Folder(gc, folder.colour, true); };
  }
  painters[kImageFavourites] = [=](wxGraphicsContext& gc) {
    Folder(gc, yellow, false);
    Star(gc, wxColour(230, 60, 60), 11.5, 10.5, 4);
  };
  painters[kImageFavouritesOpen] = [=](wxGraphicsContext& gc) {
    Folder(gc, yellow, true);
    Star(gc, wxColour(230, 60, 60), 11.5, 10.5, 4);
  };
  painters[kImageRecycleBin] = Bin;
  painters[kImageSpecial] = Lens;
  painters[kImageStrategy] = Funnel;
  return ImageList(painters);
}
