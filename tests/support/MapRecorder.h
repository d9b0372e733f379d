#pragma once
// Which top-level windows a program put on the screen, as the X server saw
// it: every window mapped as a child of the root (an override-redirect
// window, or a client window a window manager framed first), with its size,
// position and name at the moment it appeared. A window mapped for a single
// frame and hidden again counts too: that is what a user sees flash.
//
//   MapRecorder recorder;                  // listens from here on
//   ... start the program ...
//   for (const MappedWindow& w : recorder.Mapped()) ...

#include <memory>
#include <string>
#include <vector>

namespace Folivex::Test {

struct MappedWindow {
  unsigned long id = 0;  // the client window (not the manager's frame)
  int x = 0, y = 0, width = 0, height = 0;
  bool overrideRedirect = false;
  std::string name;     // _NET_WM_NAME or WM_NAME, when it had one
  std::string type;     // _NET_WM_WINDOW_TYPE's last part ("DIALOG"), if set
  unsigned long transientFor = 0;
};

// The windows on the screen now, children of the root (a window manager's
// frames with what they hold), with their places; only id and geometry are
// set.
std::vector<MappedWindow> ViewableWindows();

class MapRecorder {
 public:
  MapRecorder();
  ~MapRecorder();
  MapRecorder(const MapRecorder&) = delete;
  MapRecorder& operator=(const MapRecorder&) = delete;

  bool IsListening() const;
  // The windows mapped so far, in order.
  std::vector<MappedWindow> Mapped() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Folivex::Test
