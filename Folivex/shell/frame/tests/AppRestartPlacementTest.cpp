// The program itself, started five times as a process of its own under
// openbox and closed as a user closes it (the manager's close request), must
// open where it was left. The toolkit learns the manager's border sizes once
// per process, so only a fresh process per start shows a window that grows
// or wanders from one start to the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "Folivex/shell/frame/tests/StartEnvironment.h"
#include "Platform/Profile.h"
#include "tests/support/EventWait.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"
#include "tests/support/WindowManager.h"

extern char** environ;

namespace {

using Folivex::Test::BuildProgramFolder;
using Folivex::Test::PrivateBus;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
using Folivex::Test::WindowManager;
namespace fs = std::filesystem;

// Where a managed window is, as the X server and the manager tell it: the
// outer top-left corner (client corner less the manager's borders) and the
// client size.
struct Geometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.left << "," << g.top << " " << g.width << "x" << g.height;
}

// A connection of the test's own to the display, to find the program's
// window and close it through the manager.
class Screen {
 public:
  Screen() : display_(XOpenDisplay(nullptr)) {}
  ~Screen() {
    if (display_) XCloseDisplay(display_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool IsOpen() const { return display_ != nullptr; }

  // The managed top-level windows of a process, from _NET_CLIENT_LIST.
  std::vector<Window> WindowsOf(pid_t pid) {
    std::vector<Window> found;
    for (unsigned long window : Cardinals(DefaultRootWindow(display_), "_NET_CLIENT_LIST"))
      if (const auto owner = Cardinals(window, "_NET_WM_PID"); owner.size() == 1 && pid_t(owner[0]) == pid)
        found.push_back(window);
    return found;
  }

  std::optional<Geometry> GeometryOf(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
      return std::nullopt;
    const auto extents = Cardinals(window, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4) return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return Geometry{x - int(extents[0]), y - int(extents[2]), attributes.width, attributes.height};
  }

  // What the close button in the title bar does: the manager is asked to
  // close the window and hands WM_DELETE_WINDOW on to the program.
  void RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or a user's tool
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display_);
  }

 private:
  std::vector<unsigned long> Cardinals(Window window, const char* property) {
    std::vector<unsigned long> values;
    const Atom atom = XInternAtom(display_, property, True);
    if (atom == None) return values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A window that went away meanwhile only yields nothing.
    XErrorHandler old = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    const int status = XGetWindowProperty(display_, window, atom, 0, 1024, False, AnyPropertyType, &type,
                                          &format, &count, &after, &data);
    XSync(display_, False);
    XSetErrorHandler(old);
    if (status == Success && data && format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
  }

  ::Display* display_;
};

class AppRestartPlacementTest : public testing::Test, protected Folivex::Test::StartEnvironment {
 protected:
  ~AppRestartPlacementTest() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Spawn() {
    const std::string program = (BuildProgramFolder() / "Folivex").string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    return posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) == 0;
  }

  // The main window once it is on the screen with the manager's borders.
  // The splash carries the same title but is smaller, and a feature tip may
  // come up with the main window: the main window is the one window the
  // size of a main window.
  std::optional<Window> WaitForMainWindow() {
    std::optional<Window> main;
    Folivex::Test::PollUntil([&] {
      if (!exited_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) exited_ = status, pid_ = -1;
      }
      if (exited_) return true;
      std::vector<Window> large;
      for (const Window window : screen_.WindowsOf(pid_))
        if (const auto geometry = screen_.GeometryOf(window); geometry && geometry->width >= 600 && geometry->height >= 400)
          large.push_back(window);
      if (large.size() != 1) return false;
      main = large[0];
      return true;
    });
    return main;
  }

  std::string WindowsShown() {
    std::ostringstream out;
    if (exited_) out << " none: the program ended with status " << *exited_;
    for (const Window window : screen_.WindowsOf(pid_)) {
      out << " [" << window;
      if (const auto geometry = screen_.GeometryOf(window)) out << " " << *geometry;
      out << "]";
    }
    return out.str();
  }

  // The exit status, or nothing when the process is still running.
  std::optional<int> WaitForExit() {
    int status = 0;
    if (!Folivex::Test::PollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) return std::nullopt;
    pid_ = -1;
    return status;
  }

  PrivateBus bus_;
  WindowManager manager_;
  Screen screen_;
  pid_t pid_ = -1;
  // The status of a program that ended before its main window came.
  std::optional<int> exited_;
};

TEST_F(AppRestartPlacementTest, PlacementHoldsOverFiveStartsOfTheProgram) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  ASSERT_TRUE(screen_.IsOpen());
  const Geometry left{40, 50, 1000, 700};
  {
    Platform::Profile profile("Brambly", "Folivex 4.0");
    ASSERT_TRUE(profile.WriteProfileInt("MainFrm", "Left", left.left));
    ASSERT_TRUE(profile.WriteProfileInt("MainFrm", "Top", left.top));
    ASSERT_TRUE(profile.WriteProfileInt("MainFrm", "Width", left.width));
    ASSERT_TRUE(profile.WriteProfileInt("MainFrm", "Height", left.height));
  }
  std::optional<Geometry> first;
  for (int start = 1; start <= 5; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_TRUE(Spawn());
    const std::optional<Window> main = WaitForMainWindow();
    ASSERT_TRUE(main) << "no main window; the program's windows:" << WindowsShown();
    // The frame settles (placement, first layout) before the user reaches
    // for the close button: its place and width come.
    std::optional<Geometry> shown;
    Folivex::Test::PollUntil([&] {
      shown = screen_.GeometryOf(*main);
      return shown && std::abs(shown->left - left.left) <= 1 && std::abs(shown->top - left.top) <= 1 &&
             std::abs(shown->width - left.width) <= 1;
    });
    ASSERT_TRUE(shown);
    // The toolkit's window holds the status bar below the client area, so
    // its height is the first start's, not the stored one.
    if (!first) first = *shown;
    EXPECT_LE(std::abs(shown->left - left.left), 1) << *shown;
    EXPECT_LE(std::abs(shown->top - left.top), 1) << *shown;
    EXPECT_LE(std::abs(shown->width - left.width), 1) << *shown;
    EXPECT_LE(std::abs(shown->height - first->height), 1) << *shown << " first " << *first;

    screen_.RequestClose(*main);
    const std::optional<int> status = WaitForExit();
    ASSERT_TRUE(status) << "the program did not end after the close request";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;

    const Platform::Profile profile("Brambly", "Folivex 4.0");
    const Geometry stored{profile.GetProfileInt("MainFrm", "Left", -1), profile.GetProfileInt("MainFrm", "Top", -1),
                          profile.GetProfileInt("MainFrm", "Width", -1),
                          profile.GetProfileInt("MainFrm", "Height", -1)};
    EXPECT_LE(std::abs(stored.left - left.left), 1) << stored;
    EXPECT_LE(std::abs(stored.top - left.top), 1) << stored;
    EXPECT_LE(std::abs(stored.width - left.width), 1) << stored;
    EXPECT_LE(std::abs(stored.height - left.height), 1) << stored;
  }
}

}  // namespace
