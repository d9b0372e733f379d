#pragma once
// The popup menu that is up, as a user meets it: its entries' labels, a
// choice of the entry that begins with a text, as a click on it does, and
// closing it without a choice. The menu is the toolkit's own window: the
// grab finds it.

#include <string>
#include <vector>

#include <wx/timer.h>

namespace Folivex::Test {

// The labels of the popup menu that is up; empty when none is.
std::vector<std::string> OpenMenuLabels();

// Chooses the entry of the popup menu that is up whose label begins with
// `start`; false when no menu is up or none begins so.
bool ChooseOpenMenuEntry(const std::string& start);

// Closes the popup menu that is up, choosing nothing.
void CloseOpenMenu();

// Whether one of `labels` begins with `start`.
bool HasMenuEntry(const std::vector<std::string>& labels, const std::string& start);

// Chooses the entry that begins with the text in each popup menu that comes
// up while it lives.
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
