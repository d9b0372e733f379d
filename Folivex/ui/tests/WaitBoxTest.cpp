// The wait box around real work on a worker: the box comes after its delay,
// the user-interface thread keeps dispatching events, the owner is disabled
// until Close, and the work's result or failure reaches the caller.
#include "Folivex/ui/WaitBox.h"
#include "Folivex/ui/WaitBoxRunner.h"

#include <atomic>
#include <chrono>
#include <iterator>
#include <vector>
#include <future>
#include <stdexcept>
#include <string>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <thread>

#include <wx/app.h>
#include <wx/utils.h>

#include "tests/support/EventWait.h"

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine, short enough that a lost event fails.
constexpr auto kPatience = 20s;

std::string BoxText(const CWaitBox& wait) {
  wxWindow* box = wait.GetBox();
  wxWindow* text = box ? box->FindWindow(CWaitBox::kTextId) : nullptr;
  return text ? text->GetLabel().utf8_string() : std::string();
}

// Runs a check on the user-interface thread every 10 ms while the work runs.
class UiProbe {
 public:
  explicit UiProbe(std::function<void()> check) : check_(std::move(check)) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      ++ticks_;
      check_();
    });
    timer_.Start(10);
  }
  int Ticks() const { return ticks_; }

 private:
  std::function<void()> check_;
  wxTimer timer_;
  int ticks_ = 0;
};

class WaitBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    owner_ = new wxFrame(nullptr, wxID_ANY, "owner");
    owner_->Show();
  }
  void TearDown() override { owner_->Destroy(); }

  wxFrame* owner_ = nullptr;
};

TEST_F(WaitBoxTest, BoxComesAfterTheDelayWhileTheUiRuns) {
  struct Case {
    const char* label;
    const char* text;  // null: no SetText
    const char* expected;
  };
  const Case cases[] = {{"WithText", "正在压缩数据库，请稍候……", "正在压缩数据库，请稍候……"},
                        {"DefaultText", nullptr, "Wait..."}};
  for (const Case& c : cases) {
    CWaitBox wait(owner_, true, 100);
    if (c.text) wait.SetText(c.text);
    EXPECT_FALSE(owner_->IsThisEnabled()) << c.label;
    EXPECT_EQ(wait.GetBox(), nullptr) << c.label;

    std::promise<void> boxSeen, lineChanged;
    bool ownerDisabledMeanwhile = true;
    std::string shownText, changedText;
    UiProbe probe([&] {
      ownerDisabledMeanwhile = ownerDisabledMeanwhile && !owner_->IsThisEnabled();
      if (!wait.GetBox() || !wait.GetBox()->IsShown()) return;
      if (shownText.empty()) {
        shownText = BoxText(wait);
        boxSeen.set_value();
      } else if (changedText.empty() && BoxText(wait) == "第二步") {
        changedText = BoxText(wait);
        lineChanged.set_value();
      }
    });
    const int result = wait.Run([&] {
      if (boxSeen.get_future().wait_for(kPatience) != std::future_status::ready) return -1;
      // The work may change the line from its own thread.
      wait.SetText("第二步");
      if (lineChanged.get_future().wait_for(kPatience) != std::future_status::ready) return -2;
      return 42;
    });
    EXPECT_EQ(result, 42) << c.label;
    EXPECT_EQ(shownText, c.expected) << c.label;
    EXPECT_GT(probe.Ticks(), 0) << c.label;
    EXPECT_TRUE(ownerDisabledMeanwhile) << c.label;
    EXPECT_FALSE(owner_->IsThisEnabled()) << c.label << ": the owner stays disabled until Close";
    wait.Close();
    EXPECT_TRUE(owner_->IsThisEnabled()) << c.label;
    EXPECT_EQ(wait.GetBox(), nullptr) << c.label;
  }
}

TEST_F(WaitBoxTest, WorkShorterThanTheDelayShowsNoBox) {
  CWaitBox wait(owner_, true, 60000);
  wait.SetText("正在复制记录，请稍候……");
  std::promise<void> checked;
  bool boxEverShown = false, ownerDisabled = false;
  UiProbe probe([&] {
    boxEverShown = boxEverShown || wait.GetBox() != nullptr;
    if (probe.Ticks() == 3) {
      ownerDisabled = !owner_->IsThisEnabled();
      checked.set_value();
    }
  });
  wait.Run([&] { checked.get_future().wait_for(kPatience); });
  EXPECT_TRUE(ownerDisabled);
  EXPECT_FALSE(boxEverShown);
  wait.Close();
  EXPECT_TRUE(owner_->IsThisEnabled());
}

// The failure reaches the caller after the wait has ended, whenever it came:
// the box that tells it stands alone, over a window that takes input, with
// no busy cursor and no bar sweeping behind it.
TEST_F(WaitBoxTest, AFailedWorkEndsTheWaitBeforeItsFailureReachesTheCaller) {
  const struct {
    const char* label;
    int delay;
    bool afterTheBox;
  } cases[] = {{"before the box's delay", 60000, false}, {"with the box shown", 0, true}};
  for (const auto& c : cases) {
    CWaitBox wait(owner_, true, c.delay);
    wait.SetText("正在压缩数据库，请稍候……");
    std::promise<void> boxUp;
    bool up = false;
    UiProbe probe([&] {
      if (!up && wait.GetBox() && wait.GetBox()->IsShown()) {
        up = true;
        boxUp.set_value();
      }
    });
    bool boxCame = false;
    try {
      wait.Run([&]() -> int {
        if (c.afterTheBox) boxCame = boxUp.get_future().wait_for(kPatience) == std::future_status::ready;
        throw std::runtime_error("database is locked");
      });
      ADD_FAILURE() << c.label << ": the failure did not reach the caller";
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), "database is locked") << c.label;
      EXPECT_EQ(wait.GetBox(), nullptr) << c.label << ": the wait box is still there";
      EXPECT_TRUE(owner_->IsThisEnabled()) << c.label;
      EXPECT_FALSE(wxIsBusy()) << c.label << ": the busy cursor is still on";
    }
    EXPECT_EQ(boxCame, c.afterTheBox) << c.label;
    wait.Close();
    EXPECT_TRUE(owner_->IsThisEnabled()) << c.label;
  }
}

// Counts the sweeps of the wait box's bar, shown or hidden, looking every
// 10 ms, and whether the box is shown.
class SweepCounter {
 public:
  explicit SweepCounter(const CWaitBox& wait)
      : probe_([this, &wait] {
          wxWindow* box = wait.GetBox();
          auto* bar = box ? static_cast<wxGauge*>(box->FindWindow(CWaitBox::kProgressId)) : nullptr;
          shown_ = box && box->IsShown();
          if (bar && bar->GetValue() != last_) {
            last_ = bar->GetValue();
            ++sweeps_;
          }
          ++looks_;
        }) {}
  int Sweeps() const { return sweeps_; }
  bool Shown() const { return shown_; }
  int Looks() const { return looks_; }

 private:
  std::atomic<int> sweeps_{0};
  std::atomic<bool> shown_{false};
  std::atomic<int> looks_{0};
  int last_ = -1;
  UiProbe probe_;
};

// Waits on the work's thread until `done`, or the patience is spent.
bool AwaitFromWork(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The idle pass (the command states, which read the database) waits while
// the work runs, though the box's bar sweeps and wakes the loop 20 times a
// second; events posted meanwhile still run. Once the wait is over the
// idle pass runs again, which shows that this test sees idle passes.
TEST_F(WaitBoxTest, NoIdlePassRunsWhileTheWorkRuns) {
  std::atomic<int> idlePasses{0};
  const auto countIdle = [&](wxIdleEvent& event) {
    event.Skip();
    ++idlePasses;
  };
  wxTheApp->Bind(wxEVT_IDLE, countIdle);
  CWaitBox wait(owner_, true, 0);
  const SweepCounter bar(wait);
  int passesMeanwhile = -1;
  bool posted = false;
  const bool swept = wait.Run([&] {
    const int before = idlePasses;
    // Every sweep is an event after which an idle pass would run.
    const bool five = AwaitFromWork([&] { return bar.Sweeps() >= 5; });
    std::promise<void> ran;
    wxTheApp->CallAfter([&] { ran.set_value(); });
    posted = ran.get_future().wait_for(kPatience) == std::future_status::ready;
    passesMeanwhile = idlePasses - before;
    return five;
  });
  wait.Close();
  EXPECT_TRUE(swept) << "the bar swept " << bar.Sweeps() << " times";
  EXPECT_TRUE(posted) << "an event posted during the work ran";
  EXPECT_EQ(passesMeanwhile, 0) << "idle passes while the work ran";
  wxWakeUpIdle();
  EXPECT_TRUE(Folivex::Test::WaitFor([&] { return idlePasses > 0; }, "an idle pass once the wait is over"));
  wxTheApp->Unbind(wxEVT_IDLE, countIdle);
}

// A box hidden for a message box keeps still until it is shown again: its
// bar sweeps only while the user sees it.
TEST_F(WaitBoxTest, AHiddenBoxDoesNotSweep) {
  CWaitBox wait(owner_, true, 0);
  const SweepCounter bar(wait);
  int sweepsWhileHidden = -1;
  const bool sweptAgain = wait.Run([&] {
    if (!AwaitFromWork([&] { return bar.Sweeps() >= 2; })) return false;
    wait.Hide();
    if (!AwaitFromWork([&] { return !bar.Shown(); })) return false;
    const int sweeps = bar.Sweeps();
    // Time for four sweeps: 20 looks of the probe.
    const int looks = bar.Looks();
    AwaitFromWork([&] { return bar.Looks() >= looks + 20; });
    sweepsWhileHidden = bar.Sweeps() - sweeps;
    wait.Show();
    return AwaitFromWork([&] { return bar.Sweeps() >= sweeps + 2; });
  });
  wait.Close();
  EXPECT_EQ(sweepsWhileHidden, 0);
  EXPECT_TRUE(sweptAgain) << "the bar sweeps again once the box is shown";
}

TEST_F(WaitBoxTest, ImmediateFormShowsOnlyWhenAsked) {
  CWaitBox wait(owner_, false, 0);
  ASSERT_NE(wait.GetBox(), nullptr);
  EXPECT_FALSE(wait.GetBox()->IsShown());
  EXPECT_EQ(wait.GetBox()->FindWindow(CWaitBox::kProgressId), nullptr);
  wait.SetText("正在登录服务器，请稍候……");
  EXPECT_EQ(BoxText(wait), "正在登录服务器，请稍候……");
  wait.Show();
  EXPECT_TRUE(wait.GetBox()->IsShown());
  wait.Hide();
  EXPECT_FALSE(wait.GetBox()->IsShown());
  wait.Close();
  EXPECT_EQ(wait.GetBox(), nullptr);
  EXPECT_TRUE(owner_->IsThisEnabled());
}

// The box's "取消" is usable while the owner is disabled; a click reaches
// the work, which ends early, and a second click does nothing more.
TEST_F(WaitBoxTest, CancelButtonStopsTheWork) {
  CWaitBox wait(owner_, true, 0);
  std::promise<void> cancelled;
  int cancels = 0;
  wait.SetCancel([&] {
    if (++cancels == 1) cancelled.set_value();
  });
  bool clicked = false;
  UiProbe probe([&] {
    wxWindow* button = wait.GetBox() ? wait.GetBox()->FindWindow(CWaitBox::kCancelId) : nullptr;
    if (clicked || !button || !wait.GetBox()->IsShown() || !button->IsEnabled()) return;
    clicked = true;
    EXPECT_EQ(button->GetLabel().utf8_string(), "取消");
    for (int i = 0; i < 2; ++i) {
      if (!button->IsEnabled()) break;
      wxCommandEvent click(wxEVT_BUTTON, CWaitBox::kCancelId);
      click.SetEventObject(button);
      button->ProcessWindowEvent(click);
    }
  });
  const bool stopped = wait.Run([&] {
    return cancelled.get_future().wait_for(kPatience) == std::future_status::ready;
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(cancels, 1);
  wait.Close();
}

// The export's box: its bar shows the share of the file that the work says
// is written, and no longer sweeps (a sweeping bar moves every 50 ms: the
// probe sees the share hold over ten of its 10 ms looks).
TEST_F(WaitBoxTest, TheExportsBarShowsTheShareTheWorkHasWritten) {
  const struct {
    std::int64_t done;
    std::int64_t total;
    int shown;
  } steps[] = {{3, 12, 25}, {149, 150, 99}, {1, 3, 33}, {12, 12, 100}};
  int held = 0;
  std::promise<void> boxUp;
  bool up = false;
  // The value the work waits to see, and the values the bar took meanwhile.
  std::atomic<int> awaited{-1};
  std::vector<std::promise<void>> shown(std::size(steps));
  std::size_t step = 0;
  UiProbe probe([&] {
    // Looked for at every probe: the box and its bar go when the work ends,
    // and the probe may come once more before it goes itself.
    wxWindow* bar = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
      if (window != owner_ && !window->IsBeingDeleted() && window->IsShown() &&
          window->FindWindow(CWaitBox::kProgressId))
        bar = window->FindWindow(CWaitBox::kProgressId);
    if (!bar) return;
    if (!up) {
      up = true;
      boxUp.set_value();
    }
    const int value = static_cast<wxGauge*>(bar)->GetValue();
    if (step >= std::size(steps) || awaited != steps[step].shown) return;
    held = value == awaited ? held + 1 : 0;
    if (held == 10) {
      held = 0;
      shown[step++].set_value();
    }
  });
  const EngineWorkRunner runner = ExportWaitBox(owner_);
  bool allShown = true;
  runner(EngineWork{[&](const EngineWork::Progress& progress) {
                      ASSERT_TRUE(progress);
                      allShown = boxUp.get_future().wait_for(kPatience) == std::future_status::ready;
                      for (std::size_t i = 0; i < std::size(steps) && allShown; ++i) {
                        progress(steps[i].done, steps[i].total);
                        awaited = steps[i].shown;
                        allShown = shown[i].get_future().wait_for(kPatience) == std::future_status::ready;
                      }
                    },
                    {}});
  EXPECT_TRUE(allShown);
  EXPECT_EQ(step, std::size(steps));
}

TEST_F(WaitBoxTest, AnAlreadyDisabledOwnerStaysDisabled) {
  owner_->Disable();
  {
    CWaitBox wait(owner_, true, 1000);
    wait.Close();
  }
  EXPECT_FALSE(owner_->IsThisEnabled());
  owner_->Enable();
}

}  // namespace
