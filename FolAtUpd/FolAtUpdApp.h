#pragma once
// CFolAtUpdApp: the auto-update server's program. It runs once per user
// without a visible window: the main program starts it when it first needs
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
  // Puts the manager on the bus; false (recorded in the trace log) when
  // there is no bus or another server holds the name.
  bool StartServing();

  // Outlives the manager's runs, which tell it of records they filed.
  CMainProgramLink mainProgram_;
  CComPtr<CUpdateManager> manager_;
  std::unique_ptr<CUpdateManagerServer> server_;
  CFakeWnd* window_ = nullptr;
};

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
