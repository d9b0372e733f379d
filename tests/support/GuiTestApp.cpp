// wxWidgets start-up for gui tests: one application object for the whole test
// program, initialised without running its main loop; tests run their own
// event loops (modal dialogs, wxYield) as a user session would.
#include "tests/support/TestMain.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>

#include "SRC/WebViewDrawing.h"

namespace {

class GuiTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

bool StartGui(int& argc, char** argv) {
  // The toolkit's settings stay in memory and its files on the local file
  // system. Otherwise the first file dialog ties them to the session bus of
  // the moment, which is a test's private bus; the library ends the whole
  // program with SIGTERM when that bus goes away with its test.
  setenv("GSETTINGS_BACKEND", "memory", 0);
  setenv("GIO_USE_VFS", "local", 0);
  // Web views draw as the program's do.
  DrawWebPagesWithoutCompositing();
  wxApp::SetInstance(new GuiTestApp());
  if (!wxEntryStart(argc, argv)) return false;
  return wxTheApp->CallOnInit();
}

void StopGui() {
  wxTheApp->OnExit();
  wxEntryCleanup();
}

// Registered before main runs: linking this library is what makes a test a
// gui test.
const bool registered = [] {
  auto& hooks = Folivex::Test::TestGuiHooks();
  hooks.start = StartGui;
  hooks.stop = StopGui;
  return true;
}();

}  // namespace
