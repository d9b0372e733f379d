// The splash window with real pictures: each picture has its own width, so
// the window's size tells which one shows.
#include "Folivex/shell/startup/WelcomeWindow.h"

#include <chrono>
#include <filesystem>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include "Folivex/ui/ModalDialogCount.h"
#include "tests/support/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {

class WelcomeWindowTest : public testing::Test {
 protected:
  fs::path Picture(const char* name, int width) {
    const fs::path path = folder_.Path() / "Face" / name;
    fs::create_directories(path.parent_path());
    wxImage image(width, 30);
    image.SetRGB(wxRect(0, 0, width, 30), 40, 90, 160);
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_BMP));
    return path;
  }

  Folivex::Test::TempProgramFolder folder_;
};

TEST_F(WelcomeWindowTest, ThreePicturesInTurnForTheWholeDisplayTime) {
  CWelcomeWindow splash;
  splash.AddItem(Picture("1.bmp", 40), kWelcomePicture);
  splash.AddItem(Picture("2.bmp", 50), kWelcomePicture);
  splash.AddItem(Picture("3.bmp", 60), kWelcomePicture);
  splash.SetInterval(300);

  const auto start = EventClock::now();
  ASSERT_TRUE(splash.Show("医学Folivex"));
  wxFrame* window = splash.GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetTitle().utf8_string(), "医学Folivex");
  EXPECT_EQ(window->GetSize(), wxSize(40, 30));

  splash.PumpMessages();
  splash.WaitUntilDone();
  // Three pictures of 300 ms each; the third shows at the end.
  EXPECT_GE(EventClock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(window->GetSize(), wxSize(60, 30));
}

TEST_F(WelcomeWindowTest, MissingFirstPictureStartsWithTheSecond) {
  CWelcomeWindow splash;
  splash.AddItem(folder_.Path() / "Face" / "missing.bmp", kWelcomePicture);
  splash.AddItem(Picture("2.bmp", 50), kWelcomePicture);
  splash.SetInterval(0);
  ASSERT_TRUE(splash.Show("医学Folivex"));
  EXPECT_EQ(splash.GetWindow()->GetSize(), wxSize(50, 30));
  // Without a display time there is nothing to wait for.
  splash.WaitUntilDone();
}

TEST_F(WelcomeWindowTest, NothingShowableShowsNoWindow) {
  CWelcomeWindow splash;
  splash.AddItem(folder_.WriteFile("Face/Welcome.bmp", "not a picture"), kWelcomePicture);
  splash.AddItem(folder_.Path() / "Face" / "missing.bmp", kWelcomePicture);
  // A picture is no program: no film runs.
  splash.AddItem(Picture("3.bmp", 60), kWelcomeProgram);
  splash.SetInterval(60000);
  EXPECT_FALSE(splash.Show("医学Folivex"));
  EXPECT_EQ(splash.GetWindow(), nullptr);
  splash.WaitUntilDone();
}

TEST_F(WelcomeWindowTest, FilmProgramIsWaitedFor) {
  const fs::path player = folder_.WriteFile("Film/player", "#!/bin/sh\nexit 0\n");
  fs::permissions(player, fs::perms::owner_exec, fs::perm_options::add);
  CWelcomeWindow splash;
  splash.AddItem(player, kWelcomeProgram);
  splash.SetInterval(0);
  ASSERT_TRUE(splash.Show("医学Folivex"));
  EXPECT_EQ(splash.GetWindow(), nullptr);
  splash.WaitUntilDone();
}

}  // namespace

// A question asked during the start does not eat up the splash's display
// time: the splash stays its full time besides the time the question was
// open.
TEST_F(WelcomeWindowTest, TimeUnderAQuestionDoesNotCount) {
  CWelcomeWindow splash;
  splash.AddItem(Picture("1.bmp", 40), kWelcomePicture);
  splash.SetInterval(600);
  CModalDialogCount::Instance();
  const auto start = EventClock::now();
  ASSERT_TRUE(splash.Show("医学Folivex"));

  wxDialog question(nullptr, wxID_ANY, "question");
  wxTimer answer;
  answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { question.EndModal(wxID_OK); });
  answer.StartOnce(800);
  EXPECT_EQ(CModalDialogCount::Instance().Count(), 0);
  question.ShowModal();
  EXPECT_EQ(CModalDialogCount::Instance().Count(), 0);
  const auto answered = EventClock::now();

  splash.WaitUntilDone();
  EXPECT_GE(EventClock::now() - start, std::chrono::milliseconds(1400));
  EXPECT_GE(EventClock::now() - answered, std::chrono::milliseconds(500))
      << "the splash stays after the answer for what was left of its time";
}

namespace {

// A hook asked after the counter answers a dialog before it shows (as a test
// answering boxes does): the toolkit never reports that dialog's end, and it
// must neither stay counted nor add time, or the splash would wait forever
// and the main window would count as busy.
TEST(ModalDialogCountTest, ADialogAnsweredBeforeItShowsIsNotCounted) {
  struct Answerer : wxModalDialogHook {
    Answerer() { Register(); }
    ~Answerer() override { Unregister(); }
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
  } answerer;
  CModalDialogCount& counter = CModalDialogCount::Instance();
  counter.Unregister();
  counter.Register();  // asked first, so it sees the dialog enter
  const auto before = counter.ModalTime();

  wxDialog answered(nullptr, wxID_ANY, "answered");
  EXPECT_EQ(answered.ShowModal(), wxID_OK);
  // The clock moves on past the dialog's answer: from then on a dialog still
  // counted as open adds time.
  const auto answeredAt = CModalDialogCount::Clock::now();
  while (CModalDialogCount::Clock::now() <= answeredAt) {
  }
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(counter.ModalTime(), before);
}

}  // namespace
