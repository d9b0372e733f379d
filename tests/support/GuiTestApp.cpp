// wxWidgets start-up for gui tests: one application object for the whole test
// program, initialised without running its main loop; tests run their own
// event loops (modal dialogs, wxYield) as a user session would.
#include "tests/support/TestMain.h"

#include <cstdio>
#include <cstdlib>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "SRC/PageScript.h"
#include "SRC/WebViewDrawing.h"

namespace {

class GuiTestApp : public CPageScriptApp {
 public:
  bool OnInit() override { return true; }
};

// The toolkit answers a failed check with a Stop/Continue box, which in a
// test nobody answers: the program then waits to its time limit. A failed
// check fails the test that caused it and the run goes on.
void FailOnToolkitCheck(const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
  std::fprintf(stderr, "%s(%d): toolkit check \"%s\" failed in %s(): %s\n", file.utf8_str().data(), line,
               cond.utf8_str().data(), func.utf8_str().data(), msg.utf8_str().data());
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << "toolkit check \"" << cond.utf8_string() << "\" failed in " << func.utf8_string() << "(): " << msg.utf8_string();
}

bool StartGui(int& argc, char** argv) {
  // The toolkit's settings stay in memory and its files on the local file
  // system. Otherwise the first file dialog ties them to the session bus of
  // the moment, which is a test's private bus; the library ends the whole
  // program with SIGTERM when that bus goes away with its test.
  setenv("GSETTINGS_BACKEND", "memory", 0);
  setenv("GIO_USE_VFS", "local", 0);
  // Likewise the library's one session connection, which web views use for
  // accessibility: made on a test's private bus, it ended the program when
  // that test stopped its bus. It is made now, on the bus the whole run
  // shares, and kept, and the end of a bus ends nothing.
  if (GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))
    g_dbus_connection_set_exit_on_close(session, FALSE);
  // Web views draw as the program's do.
  ChooseWebViewDrawing();
  wxSetAssertHandler(&FailOnToolkitCheck);
  wxApp::SetInstance(new GuiTestApp());
  // Counted, so that a test's own wxInitializer nests inside this start
  // instead of starting the toolkit over and ending it after that test.
  if (!wxInitialize(argc, argv)) return false;
  // The toolkit's own log collects errors into a box shown at the end, where
  // nobody answers it: they go to the test's output as they happen.
  delete wxLog::SetActiveTarget(new wxLogStderr());
  return wxTheApp->CallOnInit();
}

void StopGui() {
  wxTheApp->OnExit();
  wxUninitialize();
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
