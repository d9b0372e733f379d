#pragma once
// What the server's popups and runs ask of the main program: whether it
// runs, which database it has open, and the calls of its automation object
// on the session bus. Callers ask IsRunning first: a call to the bus name of a
// program that does not run could start it.

#include <cstdint>
#include <string>

class IMainProgramLink {
 public:
  virtual ~IMainProgramLink() = default;
  // Its instance mutex exists.
  virtual bool IsRunning() = 0;
  // The file of the database it has open (the shared settings'); empty
  // when none is known.
  virtual std::string OpenDatabaseFile() = 0;
  virtual void RefreshFolder(std::uint32_t folder) = 0;
  virtual void SelectLIRecords(const std::string& ids) = 0;
  // SelectFolder (folder, 0, true), then ActiveFolivex (0).
  virtual void ShowFolder(std::uint32_t folder) = 0;
};

// The running main program, reached over the session bus; a failed call is
// dropped, as a popup or a run has nobody to tell. Keeps no state: callable
// from any thread.
class CMainProgramLink final : public IMainProgramLink {
 public:
  bool IsRunning() override;
  std::string OpenDatabaseFile() override;
  void RefreshFolder(std::uint32_t folder) override;
  void SelectLIRecords(const std::string& ids) override;
  void ShowFolder(std::uint32_t folder) override;
};
