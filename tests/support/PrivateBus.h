#pragma once
// A session bus of the test's own: a dbus-daemon listening in a fresh
// temporary folder, named by DBUS_SESSION_BUS_ADDRESS while the object lives
// (children started meanwhile inherit it), stopped and removed afterwards.
// Tests of local servers and their clients meet nobody else's names on it.

#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

#include "tests/support/TempProgramFolder.h"

namespace Folivex::Test {

class PrivateBus {
 public:
  // Throws std::runtime_error when the daemon does not start.
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& Address() const { return address_; }

 private:
  void Stop();

  std::filesystem::path folder_;
  pid_t daemon_ = -1;
  std::string address_;
  std::optional<ScopedEnv> env_;
};

}  // namespace Folivex::Test
