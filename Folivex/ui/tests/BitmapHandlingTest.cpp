// Window shapes from real picture files, and the fade of a closing window.
#include "Folivex/ui/BitmapHandling.h"

#include <filesystem>

#include <wx/frame.h>

#include <gtest/gtest.h>

#include "Folivex/ui/EventPump.h"
#include "Folivex/ui/FaderWnd.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {

const wxColour kMagenta(255, 0, 255);

// A 4 x 2 picture in grey with a magenta left column.
wxImage LeftColumnMagenta() {
  wxImage image(4, 2);
  image.SetRGB(wxRect(0, 0, 4, 2), 128, 128, 128);
  image.SetRGB(wxRect(0, 0, 1, 2), 255, 0, 255);
  return image;
}

TEST(BitmapHandling, TransparentColourIsLeftOut) {
  const wxRegion region = CBitmapHandling::BitmapToRegion(LeftColumnMagenta(), kMagenta);
  EXPECT_EQ(region.GetBox(), wxRect(1, 0, 3, 2));
  EXPECT_EQ(region.Contains(0, 0), wxOutRegion);
  EXPECT_EQ(region.Contains(0, 1), wxOutRegion);
  EXPECT_EQ(region.Contains(3, 1), wxInRegion);
  EXPECT_FALSE(CBitmapHandling::BitmapToRegion(wxImage(), kMagenta).IsOk());
}

TEST(BitmapHandling, RegionFromFileFindsTheFirstVisiblePixel) {
  Folivex::Test::TempProgramFolder folder;
  const fs::path file = folder.Path() / "tip.png";
  wxImage image(5, 3);
  image.SetRGB(wxRect(0, 0, 5, 3), 255, 0, 255);
  image.SetRGB(wxRect(2, 0, 3, 3), 200, 180, 120);
  image.InitAlpha();
  // See-through pixels lie on black, so they belong to the shape.
  image.SetAlpha(0, 2, 0);
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));

  wxRegion region;
  int position = -1;
  ASSERT_TRUE(CBitmapHandling::RegionFromImageFile(file, region, position, kMagenta, true));
  EXPECT_EQ(position, 2);
  EXPECT_EQ(region.Contains(0, 0), wxOutRegion);
  EXPECT_EQ(region.Contains(2, 0), wxInRegion);
  EXPECT_EQ(region.Contains(0, 2), wxInRegion);

  // Down the left column every pixel is magenta: the position is kept.
  position = 77;
  ASSERT_TRUE(CBitmapHandling::RegionFromImageFile(file, region, position, kMagenta, false));
  EXPECT_EQ(position, 77);

  const fs::path broken = folder.WriteFile("broken.png", "not a picture");
  wxRegion untouched(0, 0, 9, 9);
  EXPECT_FALSE(CBitmapHandling::RegionFromImageFile(broken, untouched, position, kMagenta, true));
  EXPECT_EQ(untouched.GetBox(), wxRect(0, 0, 9, 9));
}

TEST(BitmapHandling, AlphaCornersAreSeeThrough) {
  wxImage image(3, 3);
  image.InitAlpha();
  image.SetAlpha(0, 0, 0);
  image.SetAlpha(2, 2, 0);
  const wxRegion region = CBitmapHandling::AlphaToRegion(image);
  EXPECT_EQ(region.Contains(0, 0), wxOutRegion);
  EXPECT_EQ(region.Contains(2, 2), wxOutRegion);
  EXPECT_EQ(region.Contains(1, 1), wxInRegion);
  EXPECT_EQ(CBitmapHandling::AlphaToRegion(LeftColumnMagenta()).GetBox(), wxRect(0, 0, 4, 2));
}

// The window fades itself and ends hidden: no second window stands over it
// (a copy of the screen there showed as a black box). Where nothing can be
// made see-through it is hidden at once.
TEST(FaderWnd, TheWindowFadesItselfAndEndsHidden) {
  Folivex::Test::ModalWatchdog watchdog;
  auto* tip = new wxFrame(nullptr, wxID_ANY, "tip", wxPoint(50, 50), wxSize(120, 80));
  tip->Show();
  const wxWindowList before = wxTopLevelWindows;
  {
    CFaderWnd fader;
    fader.Start(tip, 200, 255);
    EXPECT_EQ(wxTopLevelWindows.size(), before.size());
    DispatchEventsUntil([&] { return !fader.IsFading(); }, EventClock::now() + Folivex::Test::WaitDeadline());
    EXPECT_FALSE(fader.IsFading());
    EXPECT_FALSE(tip->IsShown());
    // A hidden window is not shown again by a fade.
    fader.Start(tip, 200, 255);
    EXPECT_FALSE(fader.IsFading());
    EXPECT_FALSE(tip->IsShown());
  }
  tip->Destroy();
}

}  // namespace
