/*
 * Plays the notification area of a desktop on the X display, with a small window at the top right
 * of the screen into which programs dock their icons. The constructor claims the tray selection,
 * announces the tray and starts a reader thread, which then handles docking requests, departing
 * icons and changes of visibility. That thread and the callers share the icon list under a mutex.
 * Shutdown has a fixed order: stop the thread, hand the icons back, close the display.
 */
#include "tests/support/SystemTray.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

namespace Folivex::Test {

namespace {

constexpr long kRequestDock = 0;         // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kEmbeddedNotify = 0;      // XEMBED_EMBEDDED_NOTIFY
constexpr long kMappedFlag = 1;          // XEMBED_MAPPED
constexpr int kIconSize = 24;
constexpr int kTrayWidth = 8 * kIconSize;

}  // namespace

struct SystemTray::State {
  Display* display = nullptr;
  Window tray = 0;
  Atom opcode = None;
  Atom info = None;
  std::thread reader;
  std::atomic<bool> stop{false};
  // Guards icons, which the reader thread changes while callers read it. The display, the tray
  // window and the atoms are set before the thread starts and need no lock.
  mutable std::mutex mutex;
  // Docked icons, in docking order, and whether each is shown now.
  std::vector<std::pair<Window, bool>> icons;

  // Lists the icon before any request that brings events about it, since MarkShown passes over
  // windows missing from the list. The entry starts as not shown and changes once the server
  // reports the mapping. The slot is the list's length before the addition: with two icons docked,
  // the next gets slot 2 and sits at x = 48.
  void Dock(Window icon) {
    std::size_t slot = 0;
    {
      std::lock_guard lock(mutex);
      slot = icons.size();
      icons.emplace_back(icon, false);
    }
    XSelectInput(display, icon, StructureNotifyMask | PropertyChangeMask);
    XReparentWindow(display, icon, tray, static_cast<int>(slot) * kIconSize, 0);
    XResizeWindow(display, icon, kIconSize, kIconSize);
    XEvent notify{};
    notify.xclient.type = ClientMessage;
    notify.xclient.window = icon;
    notify.xclient.message_type = XInternAtom(display, "_XEMBED", False);
    notify.xclient.format = 32;
    notify.xclient.data.l[0] = CurrentTime;
    notify.xclient.data.l[1] = kEmbeddedNotify;
    notify.xclient.data.l[3] = static_cast<long>(tray);
    XSendEvent(display, icon, False, NoEventMask, &notify);
    FollowMappedFlag(icon);
  }

  // An embedded icon shows and hides itself through the flag of its
  // _XEMBED_INFO; the tray maps or unmaps it (no flag: shown).
  void FollowMappedFlag(Window icon) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool mapped = true;
    // Reads two 32-bit items, the version and the flags. Xlib returns format 32 data as an array
    // of long, even where long has 64 bits, so the flags are element 1. Flags of 0 hide the icon,
    // 1 shows it; a missing or shorter property leaves it shown.
    if (XGetWindowProperty(display, icon, info, 0, 2, False, info, &actual, &format, &count, &after, &data) ==
            Success && data) {
      if (format == 32 && count >= 2) mapped = (reinterpret_cast<long*>(data)[1] & kMappedFlag) != 0;
      XFree(data);
    }
    if (mapped)
      XMapRaised(display, icon);
    else
      XUnmapWindow(display, icon);
    XFlush(display);
  }

  void Forget(Window icon) {
    std::lock_guard lock(mutex);
    std::erase_if(icons, [&](const auto& entry) { return entry.first == icon; });
  }

  void MarkShown(Window icon, bool shown) {
    std::lock_guard lock(mutex);
    for (auto& entry : icons)
      if (entry.first == icon) entry.second = shown;
  }

  // As a panel that goes: the icons back to the root, hidden, so that their
  // programs keep their windows.
  void ReleaseIcons() {
    // The destructor joins the reader thread before this runs, so the list is read without the
    // lock.
    const Window root = DefaultRootWindow(display);
    for (const auto& [icon, shown] : icons) {
      XUnmapWindow(display, icon);
      // Closing the connection destroys the tray window with whatever is still inside, so the
      // icons must move out first.
      XReparentWindow(display, icon, root, 0, 0);
    }
    XSync(display, False);
  }

  // Empties Xlib's queue before polling, because events already read from the socket would not
  // wake poll. The 20 ms limit bounds how long a stop request goes unseen when no events come.
  // Structure events of a docked icon arrive through both the tray's mask and the icon's own;
  // handling one twice changes nothing more.
  void Run() {
    const int fd = ConnectionNumber(display);
    while (!stop) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == opcode &&
            event.xclient.data.l[1] == kRequestDock)
          Dock(static_cast<Window>(event.xclient.data.l[2]));
        else if (event.type == DestroyNotify)
          Forget(event.xdestroywindow.window);
        else if (event.type == ReparentNotify && event.xreparent.parent != tray)
          Forget(event.xreparent.window);
        else if (event.type == PropertyNotify && event.xproperty.atom == info)
          FollowMappedFlag(event.xproperty.window);
        else if (event.type == MapNotify || event.type == UnmapNotify)
          MarkShown(event.type == MapNotify ? event.xmap.window : event.xunmap.window, event.type == MapNotify);
      }
      pollfd waiting{fd, POLLIN, 0};
      poll(&waiting, 1, 20);
    }
  }
};

// The state's display is set only near the end, so each early return leaves it null: IsRunning
// answers false, no thread runs and the destructor has nothing to release.
SystemTray::SystemTray() : state_(std::make_unique<State>()) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const Atom selection = XInternAtom(display, name.c_str(), False);
  if (XGetSelectionOwner(display, selection) != None) {
    XCloseDisplay(display);
    return;
  }
  // A panel at the top right of the screen, out of the way of test windows.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display, screen);
  attributes.event_mask = SubstructureNotifyMask;
  const Window tray = XCreateWindow(display, root, DisplayWidth(display, screen) - kTrayWidth, 0, kTrayWidth, kIconSize,
                                    0, CopyFromParent, InputOutput, CopyFromParent,
                                    CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  const long horizontal = 0;
  XChangeProperty(display, tray, XInternAtom(display, "_NET_SYSTEM_TRAY_ORIENTATION", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&horizontal), 1);
  XMapRaised(display, tray);
  XSetSelectionOwner(display, selection, tray, CurrentTime);
  // Setting the owner reports no failure, so asking back shows whether the claim held.
  if (XGetSelectionOwner(display, selection) != tray) {
    XCloseDisplay(display);
    return;
  }
  // Programs that started before the tray wait for this announcement.
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = root;
  manager.xclient.message_type = XInternAtom(display, "MANAGER", False);
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = CurrentTime;
  manager.xclient.data.l[1] = static_cast<long>(selection);
  manager.xclient.data.l[2] = static_cast<long>(tray);
  XSendEvent(display, root, False, StructureNotifyMask, &manager);
  XSync(display, False);
  state_->display = display;
  state_->tray = tray;
  state_->opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
  state_->info = XInternAtom(display, "_XEMBED_INFO", False);
  state_->reader = std::thread([this] { state_->Run(); });
}

SystemTray::~SystemTray() {
  state_->stop = true;
  if (state_->reader.joinable()) state_->reader.join();
  if (!state_->display) return;
  state_->ReleaseIcons();
  XCloseDisplay(state_->display);
}

bool SystemTray::IsRunning() const { return state_->display != nullptr; }

std::vector<unsigned long> SystemTray::Icons() const {
  std::lock_guard lock(state_->mutex);
  std::vector<unsigned long> shown;
  for (const auto& [icon, isShown] : state_->icons)
    if (isShown) shown.push_back(icon);
  return shown;
}

SystemTray::Area SystemTray::IconArea(unsigned long icon) const {
  std::lock_guard lock(state_->mutex);
  const auto docked = std::find_if(state_->icons.begin(), state_->icons.end(),
                                   [icon](const auto& entry) { return entry.first == icon; });
  // An icon that is not docked gets an area of zeros.
  if (docked == state_->icons.end() || !state_->display) return {};
  const int slot = static_cast<int>(docked - state_->icons.begin());
  const int left = DisplayWidth(state_->display, DefaultScreen(state_->display)) - kTrayWidth;
  return {left + slot * kIconSize, 0, kIconSize, kIconSize};
}

void SystemTray::Click(unsigned long icon) const {
  // A connection of the caller's own: the tray's belongs to its thread.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  // The coordinates count from the icon's own corner, so 12, 12 is its middle. The sync makes sure
  // the pointer is there before the press.
  XWarpPointer(display, None, icon, 0, 0, 0, 0, kIconSize / 2, kIconSize / 2);
  XSync(display, False);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
}

}  // namespace Folivex::Test
