// The banner with real pictures in a real window.
#include "Folivex/ui/AdWnd.h"

#include <filesystem>

#include <wx/frame.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/ui/TipWnd.h"
#include "Platform/MessageWindow.h"
#include "tests/support/EventWait.h"
#include "tests/support/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {

class TestAdWnd : public CAdWnd {
 public:
  using CAdWnd::CAdWnd;
  wxColour Background() const { return background_; }
};

class AdWndTest : public testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "pane", wxDefaultPosition, wxSize(300, 200));
    banner_ = new TestAdWnd(2);
    ASSERT_TRUE(banner_->Create(frame_, 1001, wxPoint(0, 100), wxSize(260, 80)));
    frame_->Show();
  }
  void TearDown() override { frame_->Destroy(); }

  fs::path Picture(const char* name, int width, int height) {
    const fs::path path = folder_.Path() / "Face" / name;
    fs::create_directories(path.parent_path());
    wxImage image(width, height);
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_BMP));
    return path;
  }

  Folivex::Test::TempProgramFolder folder_;
  wxFrame* frame_ = nullptr;
  TestAdWnd* banner_ = nullptr;
};

TEST_F(AdWndTest, ItemsShowInTurnWithTheirTips) {
  banner_->AddItem(Picture("a.bmp", 80, 40), "http://www.example.com/a", "第一条", 0, 0);
  banner_->AddItem(Picture("b.bmp", 90, 50), "", "第二条", 0, 0);
  EXPECT_FALSE(banner_->HasContent());
  EXPECT_EQ(banner_->GetContentHeight(), 0);

  banner_->ShowNextItem();
  EXPECT_TRUE(banner_->HasContent());
  EXPECT_EQ(banner_->GetContentHeight(), 45);
  EXPECT_EQ(banner_->GetHoverTip()->GetText(), "第一条");
  banner_->ShowNextItem();
  EXPECT_EQ(banner_->GetContentHeight(), 55);
  EXPECT_EQ(banner_->GetHoverTip()->GetText(), "第二条");
  banner_->ShowNextItem();
  EXPECT_EQ(banner_->GetContentHeight(), 45);
  banner_->Update();
}

TEST_F(AdWndTest, TipShowsBesideTheRestingPointerUntilAButtonPress) {
  banner_->AddItem(Picture("a.bmp", 80, 40), "", "第一条", 0, 0);
  banner_->ShowNextItem();
  CTipWnd* tip = banner_->GetHoverTip();
  wxMouseEvent move(wxEVT_MOTION);
  move.SetEventObject(banner_);
  banner_->GetEventHandler()->ProcessEvent(move);
  EXPECT_FALSE(tip->IsShown()) << "only after a rest";
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return tip->IsShown(); }, "the tip"));
  EXPECT_EQ(tip->GetScreenPosition(), wxGetMousePosition() + wxPoint(10, 5));
  const wxSize text = banner_->GetTextExtent(wxString::FromUTF8("第一条"));
  EXPECT_EQ(tip->GetSize(), wxSize(text.x + 8, text.y + 4));
  wxMouseEvent press(wxEVT_RIGHT_DOWN);
  press.SetEventObject(banner_);
  banner_->GetEventHandler()->ProcessEvent(press);
  EXPECT_FALSE(tip->IsShown());
}

TEST_F(AdWndTest, FilmsAndMissingPicturesLeaveNoPicture) {
  banner_->AddItem(folder_.WriteFile("Face/intro.SWF", "FWS"), "", "", 60, 260);
  banner_->ShowNextItem();
  EXPECT_FALSE(banner_->HasContent());
  banner_->AddItem(folder_.Path() / "Face" / "missing.bmp", "", "", 0, 0);
  banner_->ShowNextItem();
  EXPECT_FALSE(banner_->HasContent());
  EXPECT_EQ(banner_->GetContentHeight(), 0);
}

TEST_F(AdWndTest, ThemeMessageChangesTheBackground) {
  EXPECT_EQ(banner_->Background(), wxColour(243, 243, 247));
  const HWND handle = Platform::MessageWindow::FromWindow(banner_);
  ASSERT_TRUE(handle);
  SendMessage(handle, WM_THEME_CHANGED, 3);
  EXPECT_EQ(banner_->Background(), wxColour(145, 153, 164));
  SendMessage(handle, WM_THEME_CHANGED, 9);
  EXPECT_EQ(banner_->Background(), wxColour(145, 153, 164));
}

TEST(AdWndTheme, UnknownThemeKeepsWhite) {
  TestAdWnd banner(0);
  EXPECT_EQ(banner.Background(), *wxWHITE);
}

}  // namespace
