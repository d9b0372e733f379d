#pragma once
// A notification area on the test display, as a desktop panel offers one:
// it owns the tray selection of the screen, takes the icons programs dock
// into a window of its own (the XEmbed tray protocol) and clicks them with
// the real pointer.
//
//   SystemTray tray;                       // from here on a tray exists
//   ... the program shows its icon ...
//   tray.Click(tray.Icons().front());

#include <memory>
#include <vector>

namespace Folivex::Test {

class SystemTray {
 public:
  SystemTray();
  ~SystemTray();
  SystemTray(const SystemTray&) = delete;
  SystemTray& operator=(const SystemTray&) = delete;

  // False when the display could not be opened or another tray owns it.
  bool IsRunning() const;
  // The docked icon windows shown now, in docking order.
  std::vector<unsigned long> Icons() const;
  // Where a docked icon lies on the screen, in its slot of the tray.
  struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  Area IconArea(unsigned long icon) const;
  // A left click (press and release) in the middle of a docked icon.
  void Click(unsigned long icon) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Folivex::Test
