#include "tests/support/WindowManager.h"

// Before X11's headers, whose None and Bool macros break GoogleTest's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <wx/toplevel.h>
#include <wx/window.h>

#include "tests/support/EventWait.h"

extern char** environ;

namespace Folivex::Test {

namespace {

// One connection per question: the test's own GTK connection is not ours
// to use from here.
class Display {
 public:
  Display() : display_(XOpenDisplay(nullptr)) {}
  ~Display() {
    if (display_) XCloseDisplay(display_);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  ::Display* get() const { return display_; }

  // The window ids of a root-window property of type WINDOW.
  std::vector<unsigned long> RootWindows(const char* property) const {
    return display_ ? Windows(DefaultRootWindow(display_), property) : std::vector<unsigned long>();
  }

  // The same of any window; empty for a window that is gone.
  std::vector<unsigned long> Windows(::Window window, const char* property) const {
    std::vector<unsigned long> windows;
    if (!display_) return windows;
    // A window that is gone answers with an error, which must not end the
    // test: the handler is the process's, so it is put back at once.
    XSync(display_, False);
    const auto previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display_, property, True);
    if (atom != None &&
        XGetWindowProperty(display_, window, atom, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
      const auto* ids = reinterpret_cast<const unsigned long*>(data);
      windows.assign(ids, ids + count);
    }
    if (data) XFree(data);
    XSync(display_, False);
    XSetErrorHandler(previous);
    return windows;
  }

 private:
  ::Display* display_;
};

}  // namespace

WindowManager::WindowManager() {
  if (ManagerPresent()) {
    running_ = true;
    return;
  }
  const char* argv[] = {"openbox", "--sm-disable", nullptr};
  if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    pid_ = -1;
    error_ = "openbox could not be started (is it installed? scripts/setup installs it)";
    return;
  }
  const auto limit = std::chrono::steady_clock::now() + WaitDeadline();
  while (!ManagerPresent()) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "openbox ended at once";
      return;
    }
    if (std::chrono::steady_clock::now() > limit) {
      error_ = "openbox did not take the screen";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The check window comes early in the manager's start; a window mapped
  // before the start has ended is managed but never given the keyboard. A
  // window of our own given the keyboard says the manager runs.
  if (!FocusesNewWindows(limit)) {
    error_ = "openbox took the screen but never gave a new window the keyboard";
    return;
  }
  running_ = true;
}

bool WindowManager::FocusesNewWindows(std::chrono::steady_clock::time_point limit) const {
  const Display display;
  if (!display.get()) return false;
  ::Display* x = display.get();
  while (std::chrono::steady_clock::now() < limit) {
    const ::Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 16, 16, 0, 0, 0);
    XStoreName(x, probe, "window manager probe");
    XMapWindow(x, probe);
    XSync(x, False);
    // A window mapped during the start stays without the keyboard: a new
    // one is tried after a while.
    const auto retry = std::min(limit, std::chrono::steady_clock::now() + std::chrono::seconds(1));
    bool focused = false;
    while (!focused && std::chrono::steady_clock::now() < retry) {
      const std::vector<unsigned long> active = display.RootWindows("_NET_ACTIVE_WINDOW");
      focused = !active.empty() && active.front() == probe;
      if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(x, probe);
    XSync(x, False);
    // Gone from the manager's list before a test counts its windows.
    while (std::ranges::count(display.RootWindows("_NET_CLIENT_LIST_STACKING"), probe) != 0 &&
           std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (focused) return true;
  }
  return false;
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  // The display server drops the ended manager's windows when it gets to
  // its closed connection: until then the next test's manager would find
  // this one's check window, take it for a running manager and start none.
  const auto limit = std::chrono::steady_clock::now() + WaitDeadline();
  while (ManagerPresent() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool WindowManager::ManagerPresent() const {
  const Display display;
  if (!display.get()) return false;
  // A running manager names its check window, and the window names itself;
  // a manager that ended may leave the name of its window behind.
  const std::vector<unsigned long> check = display.RootWindows("_NET_SUPPORTING_WM_CHECK");
  return !check.empty() && display.Windows(check.front(), "_NET_SUPPORTING_WM_CHECK") == check;
}

std::string WindowManager::Active() const {
  const Display display;
  if (!display.get()) return "no connection to the display";
  const std::vector<unsigned long> active = display.RootWindows("_NET_ACTIVE_WINDOW");
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display.get(), &focus, &revert);
  std::string said = active.empty() || active.front() == 0 ? "no window active" : "window " + std::to_string(active.front()) + " active";
  if (!active.empty() && active.front() != 0) {
    char* name = nullptr;
    if (XFetchName(display.get(), active.front(), &name) && name) said += " (\"" + std::string(name) + "\")";
    if (name) XFree(name);
    XClassHint hint{};
    if (XGetClassHint(display.get(), active.front(), &hint)) {
      said += std::string(" of class ") + (hint.res_class ? hint.res_class : "") + "/" + (hint.res_name ? hint.res_name : "");
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), active.front(), &attributes))
      said += " " + std::to_string(attributes.width) + "x" + std::to_string(attributes.height) +
              (attributes.map_state == IsViewable ? " shown" : " not shown");
  }
  return said + ", the keyboard with window " + std::to_string(focus);
}

std::vector<unsigned long> WindowManager::Stacking() const {
  return Display().RootWindows("_NET_CLIENT_LIST_STACKING");
}

bool WindowManager::IsAbove(wxWindow* upper, wxWindow* lower) const {
  const std::vector<unsigned long> order = Stacking();
  const auto up = std::find(order.begin(), order.end(), XWindowOf(upper));
  const auto low = std::find(order.begin(), order.end(), XWindowOf(lower));
  return up != order.end() && low != order.end() && up > low;
}

::testing::AssertionResult WindowManager::RequestClose(wxWindow* window) const {
  auto* top = dynamic_cast<wxTopLevelWindow*>(window);
  if (!top) return ::testing::AssertionFailure() << "a close asked of a window that is not a top-level window";
  const std::string name = "\"" + top->GetLabel().utf8_string() + "\"";
  auto active = WaitFor(
      [&] {
        const unsigned long id = XWindowOf(top);
        return id != 0 && std::ranges::count(Stacking(), id) == 1 && top->IsActive();
      },
      "the window " + name + " managed and active before its close",
      [&] {
        return std::string(XWindowOf(top) == 0 ? "not realized" : "realized") +
               (std::ranges::count(Stacking(), XWindowOf(top)) == 1 ? ", managed" : ", not managed") +
               (top->IsActive() ? ", active" : ", not active");
      });
  if (!active) return active;
  const Display display;
  if (!display.get()) return ::testing::AssertionFailure() << "no connection to the display";
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = XWindowOf(top);
  event.xclient.message_type = XInternAtom(display.get(), "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // from a pager or a user's tool
  XSendEvent(display.get(), DefaultRootWindow(display.get()), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Sent before the connection closes.
  XSync(display.get(), False);
  return ::testing::AssertionSuccess();
}

unsigned long WindowManager::XWindowOf(wxWindow* window) {
  if (!window) return 0;
  GtkWidget* widget = window->GetHandle();
  GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
  return gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_window_get_xid(gdk) : 0;
}

}  // namespace Folivex::Test
