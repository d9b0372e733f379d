#pragma once
// CFolivexApp: the main program's application object. It carries the road
// from the command line to the running main window (InitInstance): the
// register switches, the single instance, the automation object, the splash
// or first-run guide, the system manager (Init), the database to open, the
// main frame, the handed import file and the outside programs; and the road
// back (ExitInstance), which releases everything in its order.
//
// The program's wxApp runs it from OnInit and OnExit; tests run it inside
// their own wxApp, start after start. One at a time per process
// (GetFolivexApp). Everything here runs on the user-interface thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/weakref.h>

#include "Folivex/shell/frame/FolivexAppCommandLine.h"
#include "Folivex/shell/frame/MainFrame.h"

class CFvManagerServer;
class wxKeyEvent;
class CSingleInstance;
class CStartChoiceDialogs;
class CWelcomeWindow;

class CFolivexApp {
 public:
  // Also the instance key of the single-instance objects.
  static constexpr const char* kInstanceName = "Folivex4.0";

  CFolivexApp();
  ~CFolivexApp();
  CFolivexApp(const CFolivexApp&) = delete;
  CFolivexApp& operator=(const CFolivexApp&) = delete;

  // `arguments` without the program's name. True when the main window is up
  // and the main loop is to run; false ends the program (after a message
  // where the start failed for a reason the user can act on).
  bool InitInstance(const std::vector<std::string>& arguments);
  // Safe after a failed InitInstance as well. Returns the exit code.
  int ExitInstance();

  // The second stage of the start: the default database from its template,
  // the colour theme and the system manager. False after it has shown the
  // system manager's failure text.
  bool Init(CWelcomeWindow& splash);

  // 1 when the database opened and is current, else 0.
  int OpenDatabase(const std::string& path);

  // The application's own command table (recent databases, about box,
  // update check, help, forum page): whether a command is enabled, nullopt
  // for a command that is not the application's; carrying it out, false for
  // one that is not.
  std::optional<bool> CommandState(int commandId) const;
  bool OnCommand(int commandId);

  // A key pressed in the record editor's page goes to the editor (window 4)
  // before its browser sees it, so Ctrl+S saves while the page has the
  // focus. True when the editor took the key.
  bool PreTranslateMessage(const wxKeyEvent& key);

  // At close: the default database's stopped usage-statistics tasks are
  // handed to the auto-update server. 1 when done or there were none.
  int StartGatherTask();

  CMainFrame* GetMainFrame() const { return mainFrame_.get(); }
  // The single-instance objects; null before the start reached them.
  CSingleInstance* GetSingleInstance() const { return instance_.get(); }
  const std::filesystem::path& GetUserConfigPath() const { return userConfig_; }

 private:
  bool RegisterSwitch(FolivexCommandLine::Action action);
  bool HandToFirstInstance();
  bool StartAutomationServer();
  bool StartDatabase();
  bool CreateMainFrame();
  void StartFilm(const std::filesystem::path& command);
  void StartUpdater();
  void RegisterWordAddin();
  std::uint64_t MainWindowHandle() const;

  std::filesystem::path programFolder_;
  std::filesystem::path userConfig_;
  FolivexCommandLine commandLine_;
  std::unique_ptr<CSingleInstance> instance_;
  std::unique_ptr<CFvManagerServer> automation_;
  bool automationRegistered_ = false;
  std::unique_ptr<CStartChoiceDialogs> startChoiceDialogs_;
  wxWeakRef<CMainFrame> mainFrame_;
};

// The application object of the process; null outside its lifetime.
CFolivexApp* GetFolivexApp();
