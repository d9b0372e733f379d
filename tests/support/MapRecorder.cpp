/*
 * Listens to events of the root window's children on an X connection of its own and keeps an entry
 * for each map. The constructor opens the connection, selects the events and starts a reader
 * thread; from then on that thread alone uses the connection until the destructor has joined it.
 * Create, configure and reparent events fill tables in which a later map event is looked up.
 * Callers get a copy of the entries, taken under a mutex. ViewableWindows stands apart: it asks
 * the server once, over a short-lived connection.
 */
#include "tests/support/MapRecorder.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace Folivex::Test {

struct MapRecorder::State {
  Display* display = nullptr;
  std::thread reader;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::vector<MappedWindow> mapped;
  // A manager's frame and the client window it holds.
  std::map<Window, Window> clientOf;
  // Where each child of the root is, from its create and configure events:
  // asked for at the map, it could already have moved or gone.
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::map<Window, Geometry> geometry;

  // Reads a property as text; empty when it is absent or, with `utf8`, of a type other than
  // UTF8_STRING. The length 1024 counts 4-byte units, so at most 4096 bytes come back.
  std::string Text(Window window, const char* property, bool utf8) {
    Atom atom = XInternAtom(display, property, False);
    Atom type = utf8 ? XInternAtom(display, "UTF8_STRING", False) : AnyPropertyType;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
            Success && data) {
      if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
    return text;
  }

  std::string WindowType(Window window) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string type;
    // Length 1 fetches just the first atom when a window lists several types.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0, 1, False,
                           XA_ATOM, &actual, &format, &count, &after, &data) == Success && data) {
      if (count > 0) {
        // Xlib returns 32-bit items as an array of longs, whatever the size of a long, which is
        // why the data can be read as Atom.
        char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[0]);
        if (name) {
          type = name;
          XFree(name);
        }
      }
      XFree(data);
    }
    const std::string prefix = "_NET_WM_WINDOW_TYPE_";
    // The prefix has 20 characters: "_NET_WM_WINDOW_TYPE_MENU" gives "MENU", and a name without
    // the prefix stays whole.
    return type.starts_with(prefix) ? type.substr(prefix.size()) : type;
  }

  // Turns a map event into an entry. For a framed client the event names the frame, so position
  // and size are the frame's, while id, name, type and owner are the client's.
  void Record(Window window, bool overrideRedirect) {
    MappedWindow entry;
    const auto framed = clientOf.find(window);
    entry.id = framed != clientOf.end() ? framed->second : window;
    entry.overrideRedirect = overrideRedirect;
    // A window with no create or configure event seen gets an all-zero geometry here.
    const Geometry& place = geometry[window];
    entry.x = place.x;
    entry.y = place.y;
    entry.width = place.width;
    entry.height = place.height;
    entry.name = Text(entry.id, "_NET_WM_NAME", true);
    if (entry.name.empty()) entry.name = Text(entry.id, "WM_NAME", false);
    entry.type = WindowType(entry.id);
    Window owner = 0;
    if (XGetTransientForHint(display, entry.id, &owner)) entry.transientFor = owner;
    // The property reads above wait for the server, so the lock is taken just for the append and
    // does not hold up Mapped meanwhile.
    std::lock_guard lock(mutex);
    mapped.push_back(entry);
  }

  void Run() {
    const int fd = ConnectionNumber(display);
    while (!stop) {
      // Record's round trips can pull further events into Xlib's queue, where poll would not see
      // them, so the queue is emptied before waiting.
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
          const XCreateWindowEvent& e = event.xcreatewindow;
          geometry[e.window] = {e.x, e.y, e.width, e.height};
        } else if (event.type == ConfigureNotify) {
          const XConfigureEvent& e = event.xconfigure;
          geometry[e.window] = {e.x, e.y, e.width, e.height};
        } else if (event.type == ReparentNotify) {
          clientOf[event.xreparent.parent] = event.xreparent.window;
        } else if (event.type == MapNotify) {
          Record(event.xmap.window, event.xmap.override_redirect);
        }
      }
      pollfd waiting{fd, POLLIN, 0};
      // The 50 ms limit lets the loop notice `stop` even when no event comes.
      poll(&waiting, 1, 50);
    }
  }
};

namespace {

// The error handler is one per process: errors of the recorder's own
// connection (a window gone before its name was read) are dropped, the
// toolkit's go on to its handler.
Display* g_recorderDisplay = nullptr;
XErrorHandler g_previousHandler = nullptr;

int DropRecorderErrors(Display* display, XErrorEvent* error) {
  if (display == g_recorderDisplay) return 0;
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

std::vector<MappedWindow> ViewableWindows() {
  std::vector<MappedWindow> windows;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return windows;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      // A window may go between the tree query and this call, which then returns zero; it is left
      // out like an unmapped one.
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      MappedWindow window;
      window.id = children[i];
      window.x = attributes.x;
      window.y = attributes.y;
      // X keeps the border outside the width: a window 100 wide with a border of 1 takes up 102.
      window.width = attributes.width + 2 * attributes.border_width;
      window.height = attributes.height + 2 * attributes.border_width;
      window.overrideRedirect = attributes.override_redirect;
      windows.push_back(window);
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return windows;
}

MapRecorder::MapRecorder() : state_(std::make_unique<State>()) {
  state_->display = XOpenDisplay(nullptr);
  g_recorderDisplay = state_->display;
  g_previousHandler = XSetErrorHandler(&DropRecorderErrors);
  if (!state_->display) return;
  XSelectInput(state_->display, DefaultRootWindow(state_->display), SubstructureNotifyMask);
  // Waits until the server has handled the selection, so that a window mapped after the
  // constructor returns is not missed.
  XSync(state_->display, False);
  state_->reader = std::thread([this] { state_->Run(); });
}

MapRecorder::~MapRecorder() {
  state_->stop = true;
  // The reader may still be using the connection, so it has to end before the connection closes;
  // this takes about one poll wait when it is idle.
  if (state_->reader.joinable()) state_->reader.join();
  XSetErrorHandler(g_previousHandler);
  if (state_->display) XCloseDisplay(state_->display);
  g_recorderDisplay = nullptr;
}

bool MapRecorder::IsListening() const { return state_->display != nullptr; }

std::vector<MappedWindow> MapRecorder::Mapped() const {
  std::lock_guard lock(state_->mutex);
  return state_->mapped;
}

}  // namespace Folivex::Test
