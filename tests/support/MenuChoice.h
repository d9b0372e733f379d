#pragma once
// Chooses the entry that begins with a text in the popup menu that is up,
// as a click on it does. The menu is the toolkit's own window: the grab
// finds it.

#include <string>

#include <wx/timer.h>

namespace Folivex::Test {

class MenuChoice {
 public:
  explicit MenuChoice(std::string text);
  int Chosen() const { return chosen_; }

 private:
  std::string text_;
  wxTimer timer_;
  int chosen_ = 0;
};

}  // namespace Folivex::Test
