#pragma once
// A real window manager (openbox) for window tests, on the display the test
// already runs on. Without one, stacking and placement faults cannot show:
// every window opens where it is asked to and nothing decorates it. The test
// starts the manager itself and stops it when it ends.
//
//   WindowManager manager;                    // openbox runs on $DISPLAY
//   ASSERT_TRUE(manager.IsRunning()) << manager.Error();
//   auto order = manager.Stacking();          // bottom to top
//   EXPECT_TRUE(manager.IsAbove(dialog, splash));

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class wxWindow;

// Declared only, as in EventWait.h: X11's headers and GoogleTest's macros
// clash.
namespace testing {
class AssertionResult;
}  // namespace testing

namespace Folivex::Test {

class WindowManager {
 public:
  // Starts openbox and waits until it manages the screen (at most 10 s).
  // When a window manager already runs on the display, that one is used
  // and left running.
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool IsRunning() const { return running_; }
  // Why it does not run.
  const std::string& Error() const { return error_; }

  // The managed windows from bottom to top, as the manager keeps them in
  // _NET_CLIENT_LIST_STACKING.
  std::vector<unsigned long> Stacking() const;
  // Which window the manager has made active and which holds the keyboard,
  // for a failure's message.
  std::string Active() const;
  // True when both windows are managed and `upper` is stacked above `lower`.
  bool IsAbove(wxWindow* upper, wxWindow* lower) const;

  // The X window of a top-level window (0 before it is realized).
  static unsigned long XWindowOf(wxWindow* window);

  // What the close button of the title bar and Alt+F4 do, with no key held
  // that the display could repeat: once the manager manages the top-level
  // `window` and has made it active, asks the manager to close it
  // (_NET_CLOSE_WINDOW), which hands WM_DELETE_WINDOW on to the program.
  // Fails, saying what it saw, when the window never became active.
  ::testing::AssertionResult RequestClose(wxWindow* window) const;

 private:
  bool ManagerPresent() const;
  // Whether a window mapped now is given the keyboard before `limit`.
  bool FocusesNewWindows(std::chrono::steady_clock::time_point limit) const;

  pid_t pid_ = -1;
  bool running_ = false;
  std::string error_;
};

}  // namespace Folivex::Test
