// "Config.xml" and "AuCfg.xml" as the auto-update server loads them at its
// start, in a program folder of their own. The input is both files: the
// bytes before the first NUL are "Config.xml" (XML holds no NUL), the rest
// "AuCfg.xml". Loading must neither crash nor lose a file the list named
// (one file named twice is served once), nor leave a list that no longer
// loads; a list that does not load is kept aside byte for byte and what
// could be read of it is written in its place at once.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "FolAtUpd/UpdateConfigFiles.h"
#include "FolAtUpd/UpdateManager.h"
#include "Platform/FileNames.h"

namespace {

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("fuzz-folatupd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    ::setenv("FOLIVEX_HOME", path.c_str(), 1);
    return path;
  }();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  WriteFile(folder / "Config.xml", input.substr(0, split));
  const std::filesystem::path auCfg = folder / "AuCfg.xml";
  const std::string_view listBytes = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  WriteFile(auCfg, listBytes);

  const std::optional<AuCfgContent> before = ReadAuCfg(auCfg);
  CComPtr<CUpdateManager> manager;
  if (FAILED(CUpdateManager::Create(manager))) std::abort();
  std::int32_t week = -1;
  manager->get_Week(&week);
  if (week < 0 || week > 7) std::abort();
  if (!before) {
    const std::filesystem::path aside = manager->DamagedListAside();
    if (aside.empty() || !ReadAuCfg(auCfg)) std::abort();
    std::ifstream in(aside, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (kept != listBytes) std::abort();
    std::filesystem::remove(aside);
  }
  if (manager->Save() != S_OK) std::abort();
  const std::optional<AuCfgContent> after = ReadAuCfg(auCfg);
  if (!after) std::abort();
  if (before) {
    for (const std::string& path : before->databases)
      if (!path.empty() && std::none_of(after->databases.begin(), after->databases.end(),
                       [&](const std::string& listed) { return Platform::SameFileName(path, listed); }))
        std::abort();
  }
  return 0;
}
