#pragma once
// Other programs: starting one with its arguments (never through a shell, so
// no argument can turn into a command), waiting for its end, and finding
// running programs by their executable name the way a Windows process
// snapshot compares them.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace Platform {

class CProcess {
 public:
  CProcess() = default;
  // A program still running is left to run; it is reaped in the background
  // when it ends, so it never lingers as a zombie.
  ~CProcess();
  CProcess(CProcess&& other) noexcept;
  CProcess& operator=(CProcess&& other) noexcept;
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // Starts the program with the arguments that follow its name. A program
  // without '/' is looked up in PATH. An empty working folder keeps ours.
  // False with Error() when it cannot be started (missing, not executable).
  bool Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& workingFolder = {});

  pid_t Id() const { return pid_; }
  // True when the program has ended within the time-out;
  // std::chrono::milliseconds::max() waits without end.
  bool Wait(std::chrono::milliseconds timeout);
  bool IsRunning();
  // The exit status once the program has ended; 128 plus the signal number
  // when a signal ended it, as shells report it; -1 when someone else
  // collected it.
  std::optional<int> ExitCode() const { return exitCode_; }
  const std::string& Error() const { return error_; }

 private:
  bool Reap(bool block);
  void Release();

  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  std::string error_;
};

// The ids of running processes whose executable has the name, compared
// without regard to case and with or without ".exe" ("zedurura.exe" finds a
// program "ZeDurura" or "zedurura.exe"). The executable's file, its first
// argument and the kernel's process name count; ended processes that have
// not been reaped do not.
std::vector<pid_t> FindProcessesByName(std::string_view executableName);
bool IsProcessRunning(std::string_view executableName);

// The whole of a file under /proc (a process's "stat", "cmdline" ...); what
// was read so far, possibly nothing, when the file cannot be opened or the
// process ends while it is read (the kernel then fails the read with ESRCH,
// which a standard stream turns into an exception).
std::string ReadProcFile(const std::filesystem::path& path);

}  // namespace Platform
