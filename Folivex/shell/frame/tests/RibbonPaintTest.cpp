// The ribbon's own pictures: disabled commands look disabled, and the caption
// row carries the test-version mark after the caption text.
#include "Folivex/shell/frame/RibbonIcons.h"
#include "Folivex/shell/frame/RibbonPaintManagerEx.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "Folivex/ui/CommandIds.h"
#include "tests/support/TempProgramFolder.h"

namespace {

double MeanAlpha(const wxBitmap& bitmap) {
  wxImage image = bitmap.ConvertToImage();
  if (!image.HasAlpha()) return 255;
  double sum = 0;
  const int pixels = image.GetWidth() * image.GetHeight();
  for (int i = 0; i < pixels; ++i) sum += image.GetAlpha()[i];
  return sum / pixels;
}

// The artwork is grey already, so greying alone changes nothing the eye sees:
// the disabled picture is also mostly see-through.
TEST(RibbonPaint, DisabledIconsAreFaded) {
  for (int id : {CommandIds::kNewRecord, CommandIds::kOpenDatabase, 1239 /* a tile, no desktop icon */}) {
    const wxBitmap normal = RibbonIcon(id, 32);
    const wxBitmap disabled = DisabledRibbonIcon(normal);
    ASSERT_TRUE(disabled.IsOk()) << id;
    EXPECT_EQ(disabled.GetSize(), normal.GetSize()) << id;
    EXPECT_LT(MeanAlpha(disabled), 0.4 * MeanAlpha(normal) + 1) << id;
  }
}

// What the caption row shows after the text whose rectangle is given.
wxImage DrawCaptionMark(const wxRect& text) {
  wxBitmap bitmap(300, 30, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    CXTPRibbonPaintManagerEx().DrawRibbonFrameCaption(dc, text);
  }
  return bitmap.ConvertToImage();
}

bool HasInk(const wxImage& image, const wxRect& area) {
  for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
      if (image.GetRed(x, y) < 128) return true;
  return false;
}

TEST(RibbonPaint, BetaMarkIsTheTextOrTheInstallationsPicture) {
  Folivex::Test::TempProgramFolder folder;
  const wxRect text(10, 0, 100, 30);

  // Without the picture: "--Beta版" in the 80 pixels from 4 after the text.
  const wxImage withText = DrawCaptionMark(text);
  EXPECT_TRUE(HasInk(withText, wxRect(114, 0, 80, 30)));
  EXPECT_FALSE(HasInk(withText, wxRect(0, 0, 114, 30)));
  EXPECT_FALSE(HasInk(withText, wxRect(194, 0, 106, 30)));

  // With it: the picture at its size, 10 after the text and 2 below its top.
  wxImage picture(12, 8);
  picture.SetRGB(wxRect(0, 0, 12, 8), 200, 0, 0);
  std::filesystem::create_directories(folder.Path() / "image");
  ASSERT_TRUE(picture.SaveFile(wxString((folder.Path() / "image" / "beta.png").string()), wxBITMAP_TYPE_PNG));
  const wxImage withPicture = DrawCaptionMark(text);
  EXPECT_EQ(withPicture.GetRed(120, 2), 200);
  EXPECT_EQ(withPicture.GetGreen(120, 2), 0);
  EXPECT_EQ(withPicture.GetRed(131, 9), 200);
  EXPECT_EQ(withPicture.GetRed(119, 2), 255);
  EXPECT_EQ(withPicture.GetRed(120, 1), 255);
  EXPECT_EQ(withPicture.GetRed(132, 2), 255);
}

}  // namespace
