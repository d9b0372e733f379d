#pragma once
// The whole program in the test's process: a start on a program folder of its
// own (StartEnvironment), the main window up and laid out, and a close that
// goes the user's way. A private bus keeps the automation names off the
// session's bus; the watchdog ends a dialog nobody answers. Whatever way a
// test ends, failed assertions included, the program is ended before its
// folder, settings and bus are undone, and the next test starts on an empty
// screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Folivex/shell/frame/FolivexApp.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/tests/StartEnvironment.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Platform/Profile.h"
#include "Platform/WindowMessages.h"
#include "SRC/CatchSite.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/PaintWait.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace Folivex::Test {

class AppStartFixture : public testing::Test, protected StartEnvironment {
 protected:
  // A test that walks through many windows of a loaded machine gives its
  // dialogs longer before the watchdog ends them.
  explicit AppStartFixture(std::chrono::seconds watchdogLimit = WaitDeadline())
      : watchdog_(watchdogLimit) {}
  ~AppStartFixture() override {
    SetTraceExceptionHandler(nullptr);
    Platform::RestartMessageQueue();
  }

  // Runs while the test's folder, settings variables and bus are still
  // there: a program left running by a failed test would otherwise go on
  // writing to the user's settings and stand in the next test's way.
  void TearDown() override { EndProgram(); }

  // Ends whatever of the program is up: its main window (the close's
  // questions answered 否 or 取消 at once, and the close not to be refused),
  // the application, and every top-level window left.
  void EndProgram() {
    const ModalEnder answers(std::chrono::milliseconds(0), [](wxDialog& dialog) {
      for (int id : {IDNO, static_cast<int>(wxID_NO), IDCANCEL, static_cast<int>(wxID_CANCEL)})
        if (dialog.FindWindow(id)) return id;
      return static_cast<int>(wxID_CANCEL);
    });
    if (app_) {
      if (CMainFrame* frame = app_->GetMainFrame()) {
        frame->Close(true);
        EXPECT_TRUE(WaitFor([&] { return app_->GetMainFrame() == nullptr; }, "the main window gone at the test's end",
                            WindowsLeft));
      }
      app_->ExitInstance();
      app_.reset();
    }
    EXPECT_TRUE(DestroyWindowsLeft()) << "at the test's end";
  }

  // Starts the program; null when the start failed, or when a window of an
  // earlier start is still there (it would take the start's questions).
  CMainFrame* Start() {
    const std::string left = WindowsLeft();
    EXPECT_TRUE(left.empty() && !app_ && !GetFolivexApp()) << "left from before the start: " << left
                                                           << (app_ || GetFolivexApp() ? " and the application" : "");
    if (!left.empty() || app_ || GetFolivexApp()) return nullptr;
    Platform::RestartMessageQueue();
    app_.emplace();
    if (!app_->InitInstance({})) return nullptr;
    CMainFrame* frame = app_->GetMainFrame();
    EXPECT_TRUE(DispatchUntil([&] { return frame->IsShown() && frame->GetMainSplitter()->GetClientSize().x > 500; }));
    return frame;
  }

  void Close() {
    app_->GetMainFrame()->Close();
    EXPECT_TRUE(DispatchUntil([&] { return app_->GetMainFrame() == nullptr; }));
    app_->ExitInstance();
    app_.reset();
  }

  // Runs the program's events until `done`; false after the wait's deadline.
  static bool DispatchUntil(const std::function<bool()>& done) {
    return Folivex::Test::DispatchUntil(done);
  }

  // Waits until `window` is drawn as it stands now: before a picture is
  // taken or the screen is read.
  static void Settle(wxWindow* window) { EXPECT_TRUE(WaitForPaint(window)); }

  // Waits until the window manager manages the top-level `window` and the
  // window has drawn since: the manager places a window before it maps it,
  // and the paint follows the map, so the placement has reached the window.
  static void SettlePlaced(const WindowManager& manager, wxWindow* window) {
    ASSERT_TRUE(WaitFor([&] { return std::ranges::count(manager.Stacking(), WindowManager::XWindowOf(window)) == 1; },
                        "the window manager to manage the window \"" + window->GetLabel().utf8_string() + "\""));
    Settle(window);
  }

  // Shows the ribbon's `tab` and waits until `command` is on the screen,
  // enabled in the active frame and drawn: where a real click acts. Gives
  // the command's place on the screen, empty when it never came.
  static wxRect RibbonCommandLive(CMainFrame* frame, int tab, int command, const std::string& what) {
    frame->OnSelectRibbonTab(tab);
    const testing::AssertionResult live = WaitFor(
        [&] {
          return frame->IsActive() && frame->GetRibbon()->IsCommandEnabled(command) &&
                 !frame->GetRibbon()->GetCommandScreenRect(command).IsEmpty();
        },
        what + " on the screen, enabled in the active frame");
    EXPECT_TRUE(live);
    if (!live) return {};
    Settle(frame->GetRibbon());
    return frame->GetRibbon()->GetCommandScreenRect(command);
  }

  static int LeftPaneWidth(CMainFrame* frame) { return frame->GetMainSplitter()->GetPane(0)->GetSize().x; }

  // What the screen shows of the window, as the user sees it (dialogs and
  // menus above it included).
  void SaveScreenshot(wxWindow* window, const char* name) {
    EXPECT_FALSE(Folivex::Test::SaveScreenArea(window->GetScreenRect(), name).empty()) << name;
  }

  PrivateBus bus_;
  ModalWatchdog watchdog_;
  Platform::Profile profile_{"Brambly", "Folivex 4.0"};
  std::optional<CFolivexApp> app_;
};

}  // namespace Folivex::Test
