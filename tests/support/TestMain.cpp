// The main of every test program: the UTF-8 locale first (in the C locale
// Chinese narrow strings silently become empty), then, for gui tests, one
// wxWidgets start for the whole program. Listing tests needs no display.
#include "tests/support/TestMain.h"

#include <clocale>
#include <cstdio>

#include <gtest/gtest.h>

namespace Folivex::Test {
GuiHooks& TestGuiHooks() {
  static GuiHooks hooks;
  return hooks;
}
}  // namespace Folivex::Test

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  testing::InitGoogleTest(&argc, argv);

  // InitGoogleTest has taken its own flags out of argv: ask it instead.
  const bool listing = GTEST_FLAG_GET(list_tests);

  auto& gui = Folivex::Test::TestGuiHooks();
  if (gui.start && !listing) {
    if (!gui.start(argc, argv)) {
      std::fprintf(stderr, "cannot start the window system: is DISPLAY set (xvfb-run -a)?\n");
      return 1;
    }
  }
  int rc = RUN_ALL_TESTS();
  if (gui.start && !listing && gui.stop) gui.stop();
  return rc;
}
