#pragma once
// A desktop launcher for window tests: it keeps what it was asked to open
// (addresses and file paths, in order) and opens nothing.

#include <filesystem>
#include <string>
#include <vector>

#include "Folivex/ui/ExternalOpener.h"

namespace Folivex::Test {

struct RecordingLauncher final : IExternalLauncher {
  bool OpenAddress(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  bool OpenFile(const std::filesystem::path& path) override {
    opened.push_back(path.string());
    return true;
  }
  std::vector<std::string> opened;
};

}  // namespace Folivex::Test
