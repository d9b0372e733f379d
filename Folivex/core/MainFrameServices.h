#pragma once
// What the subsystems' windows ask of the main frame, which sits above them
// in the program's layers: the frame implements this and registers itself
// while it exists, so that no subsystem includes the frame or the
// application. Everything here runs on the user-interface thread.

#include <functional>
#include <optional>
#include <string>

class IMainFrameServices {
 public:
  // The selected ribbon tab's id; 0 when none is selected.
  virtual int GetCurRibbonTabId() const = 0;
  // Asks the frame's routing chain, as the ribbon does.
  virtual bool IsCommandEnabled(int commandId) const = 0;
  // Carries the command out through the routing chain; false when it is
  // disabled or nobody handles it.
  virtual bool ExecuteCommand(int commandId) = 0;
  // Gives the command's ribbon button the caption of what it will do.
  virtual void SetCommandText(int commandId, const std::string& text) = 0;
  // "新建数据库": the new-database dialog, which opens what it made.
  virtual void NewDatabase() = 0;
  // Opens the database file as the current one and lists it among the recent
  // databases; a file that is not a database is reported and the current one
  // stays open.
  virtual void OpenDatabaseFile(const std::string& path) = 0;
  // Hides the first-use tip that points at the search tree's browser node,
  // when it is up.
  virtual void HideSearchTreeTip() = 0;
  // Shows the first-use browser tip (unless it was seen) below the centre
  // of the screen rectangle `anchor` gives, and keeps it there while it is
  // up; `anchor` answers nullopt once its control is gone.
  struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  virtual void ShowBrowserTip(std::function<std::optional<ScreenRect>()> anchor) = 0;

 protected:
  ~IMainFrameServices() = default;
};

// The registered frame; nullptr while there is none (before the frame is
// made, after it is gone, and in tests of a subsystem's windows alone).
IMainFrameServices* GetMainFrameServices();
// The frame registers itself when its client area is made and passes nullptr
// first thing in its destructor.
void SetMainFrameServices(IMainFrameServices* services);
