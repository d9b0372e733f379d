#pragma once
// Hooks between the common test main and the GUI start-up that gui tests link.

namespace Folivex::Test {

// Set by the gui test library before main runs: starts wxWidgets with a display
// (returns false when there is none) and ends it.
struct GuiHooks {
  bool (*start)(int& argc, char** argv) = nullptr;
  void (*stop)() = nullptr;
};
GuiHooks& TestGuiHooks();

}  // namespace Folivex::Test
