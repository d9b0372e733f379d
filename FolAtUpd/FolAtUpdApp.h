#pragma once
// CFolAtUpdApp: the auto-update server's program. It runs once per user
// without a visible window (and without the toolkit at all in a session
// without a display, see RunHeadlessServer): the main program starts it when it first needs
// it (and waits for its start event), the desktop may start it at logon,
// and a call to its bus name starts it through the per-user activation
// file the registration switches write. It serves its one update manager
// on the session bus until it is asked to quit; its last client leaving
// does not end it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>

#include "FolAtUpd/MainProgramLink.h"
#include "FolAtUpd/UpdateManager.h"
#include "FolAtUpd/UpdateManagerServer.h"
#include "Platform/KernelObjects.h"

class CFakeWnd;

class CFolAtUpdApp final : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

  // Ends the main loop; from any thread, returns at once.
  void Quit();

 private:
  // Outlives the manager's runs, which tell it of records they filed.
  CMainProgramLink mainProgram_;
  CComPtr<CUpdateManager> manager_;
  std::unique_ptr<CUpdateManagerServer> server_;
  CFakeWnd* window_ = nullptr;
};

// Whether the session has a display the toolkit can open windows on: one is
// named and answers within a few seconds (it is opened for the toolkit). The
// trace log says why when there is none.
bool HasDisplay();
// The server without the toolkit, for a session without a display (a
// remote shell, a machine without a screen) where the bus started it: it
// serves until asked to quit, and writes down the notices it cannot show.
// The process's exit code.
int RunHeadlessServer();

// The start before the toolkit's: the single instance, then the
// registration switches. nullopt when the server is to run; else the
// process's exit code. `instance` holds the instance's objects for the
// process's life.
class CServerInstance {
 public:
  std::optional<int> Start(const std::vector<std::string>& arguments);

 private:
  Platform::CNamedMutex mutex_;
  Platform::CFileMapping mapping_;
};
