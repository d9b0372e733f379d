#include "tests/support/PrivateBus.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace Folivex::Test {
namespace {

// The daemon prints its address at once; only a broken one takes this long.
constexpr int kStartTimeoutMs = 20000;

std::string ReadAddressLine(int fd) {
  std::string line;
  char c = 0;
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, kStartTimeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return {};
    const ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    if (c == '\n') return line;
    line += c;
  }
}

}  // namespace

PrivateBus::PrivateBus() {
  std::string pattern = (fs::temp_directory_path() / "folivex-bus-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    Stop();
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // Services the bus starts on demand (the accessibility bus) inherit its
  // output and may outlive it: holding the test's own output open, they kept
  // ctest waiting for a finished test to its time limit.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // A group of its own, so that stopping the bus stops those services too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::string listen = "--address=unix:dir=" + folder_.string();
  char daemonName[] = "dbus-daemon";
  char session[] = "--session";
  char noFork[] = "--nofork";
  char printAddress[] = "--print-address";
  char* argv[] = {daemonName, session, noFork, printAddress, listen.data(), nullptr};
  const int spawned = posix_spawnp(&daemon_, "dbus-daemon", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    daemon_ = -1;
    Stop();
    throw std::runtime_error(std::string("cannot start dbus-daemon: ") + std::strerror(spawned));
  }
  address_ = ReadAddressLine(pipeFds[0]);
  close(pipeFds[0]);
  if (address_.empty()) {
    Stop();
    throw std::runtime_error("dbus-daemon did not print its address");
  }
  env_.emplace("DBUS_SESSION_BUS_ADDRESS", address_.c_str());
}

PrivateBus::~PrivateBus() { Stop(); }

void PrivateBus::Stop() {
  env_.reset();
  if (daemon_ > 0) {
    kill(-daemon_, SIGTERM);
    int status = 0;
    while (waitpid(daemon_, &status, 0) < 0 && errno == EINTR) {
    }
    daemon_ = -1;
  }
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

}  // namespace Folivex::Test
