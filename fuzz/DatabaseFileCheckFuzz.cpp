// Any bytes as a database file: the look before opening must answer with a
// verdict, never crash, and leave the file and its folder as they were.
#include "FolIO/DatabaseFileCheck.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("dbcheck-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  const std::filesystem::path file = folder / "input.fvd";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const DatabaseFileState state = CDatabaseFileCheck::Examine(file.string());
  if (state.kind != DatabaseFileState::kUsable && state.reason.empty()) std::abort();
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    if (std::filesystem::exists(file.string() + suffix)) std::abort();
  return 0;
}
