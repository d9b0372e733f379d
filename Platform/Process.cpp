#include "Platform/Process.h"
#include "Platform/EndlessWait.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {
namespace {

// Spawn settings that free the child from what this process changed for
// itself: a blocked signal or an ignored SIGPIPE would otherwise pass on
// through exec.
class SpawnSettings {
 public:
  explicit SpawnSettings(const std::filesystem::path& workingFolder) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions_, workingFolder.c_str());
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// The form in which executable names are compared: ASCII letters folded,
// a final ".exe" dropped.
std::string ComparableName(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
  constexpr std::string_view kExe = ".exe";
  if (folded.size() > kExe.size() && folded.ends_with(kExe)) folded.resize(folded.size() - kExe.size());
  return folded;
}

// The last part of a path, with either kind of separator (programs run
// through a Windows layer carry Windows paths in their first argument).
std::string_view LastPathPart(std::string_view path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The names a process is known by: the kernel's process name (for a script,
// the script's name), the executable's file name and its first argument.
// Empty when the process has ended or is a zombie.
std::vector<std::string> ProcessNames(const std::filesystem::path& folder) {
  // "<pid> (<name>) <state> ...": the name may itself hold parentheses.
  const std::string stat = ReadProcFile(folder / "stat");
  const auto open = stat.find('(');
  const auto close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= stat.size()) return {};
  const char state = stat[close + 2];
  if (state == 'Z' || state == 'X' || state == 'x') return {};

  std::vector<std::string> names{stat.substr(open + 1, close - open - 1)};
  std::error_code error;
  std::string executable = std::filesystem::read_symlink(folder / "exe", error).string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (executable.ends_with(kDeleted)) executable.resize(executable.size() - kDeleted.size());
  if (!executable.empty()) names.emplace_back(LastPathPart(executable));
  const std::string commandLine = ReadProcFile(folder / "cmdline");
  const std::string_view first(commandLine.c_str());
  if (!first.empty()) names.emplace_back(LastPathPart(first));
  return names;
}

}  // namespace

CProcess::~CProcess() { Release(); }

CProcess::CProcess(CProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitCode_(std::move(other.exitCode_)), error_(std::move(other.error_)) {}

CProcess& CProcess::operator=(CProcess&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = std::exchange(other.pid_, -1);
    exitCode_ = std::move(other.exitCode_);
    error_ = std::move(other.error_);
  }
  return *this;
}

void CProcess::Release() {
  if (pid_ > 0 && !exitCode_) {
    const pid_t pid = pid_;
    try {
      std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    } catch (const std::system_error&) {
      // Without a thread the child stays a zombie until this process ends.
    }
  }
  pid_ = -1;
}

bool CProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& workingFolder) {
  error_.clear();
  if (pid_ > 0) {
    error_ = "this object has started a program already";
    return false;
  }
  exitCode_.reset();
  const std::string file = program.string();
  if (file.empty()) {
    error_ = "no program is given";
    return false;
  }
  std::vector<std::string> words{file};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) {
    // A zero character would silently cut the argument short.
    if (word.find('\0') != std::string::npos) {
      error_ = "cannot start " + file + ": an argument contains a zero character";
      return false;
    }
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  const SpawnSettings settings(workingFolder);
  pid_t pid = -1;
  const int code = file.find('/') == std::string::npos
                       ? posix_spawnp(&pid, file.c_str(), settings.Actions(), settings.Attributes(), argv.data(), environ)
                       : posix_spawn(&pid, file.c_str(), settings.Actions(), settings.Attributes(), argv.data(), environ);
  if (code != 0) {
    error_ = "cannot start " + file;
    if (!workingFolder.empty()) error_ += " in " + workingFolder.string();
    error_ += ": ";
    error_ += std::strerror(code);
    return false;
  }
  pid_ = pid;
  return true;
}

bool CProcess::Reap(bool block) {
  if (exitCode_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t result;
  while ((result = waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (result == 0) return false;
  if (result < 0) {
    // Someone else reaped it: it has ended, with a status nobody can know.
    error_ = "the exit status of process " + std::to_string(pid_) + " is lost: " + std::strerror(errno);
    exitCode_ = -1;
    return true;
  }
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

bool CProcess::Wait(std::chrono::milliseconds timeout) {
  if (timeout >= kEndlessWait) return Reap(true);
  const auto deadline = std::chrono::steady_clock::now() + std::max(timeout, std::chrono::milliseconds::zero());
  // waitpid has no time-out: poll, at first often, since most waits are for
  // short programs.
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (Reap(false)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || pid_ <= 0) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
}

bool CProcess::IsRunning() { return pid_ > 0 && !Reap(false); }

std::vector<pid_t> FindProcessesByName(std::string_view executableName) {
  std::vector<pid_t> found;
  const std::string wanted = ComparableName(executableName);
  if (wanted.empty()) return found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string id = entry.path().filename().string();
    if (id.empty() || !std::all_of(id.begin(), id.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) continue;
    const auto names = ProcessNames(entry.path());
    if (std::any_of(names.begin(), names.end(), [&](const std::string& name) { return ComparableName(name) == wanted; })) {
      found.push_back(static_cast<pid_t>(std::stol(id)));
    }
  }
  return found;
}

bool IsProcessRunning(std::string_view executableName) { return !FindProcessesByName(executableName).empty(); }

std::string ReadProcFile(const std::filesystem::path& path) {
  std::string text;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(file, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(file);
  return text;
}

}  // namespace Platform
