// Saved web pages are zip files from outside: open them, find and unpack
// their entries and mark their pages.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "SRC/WebPagePolicy.h"
#include "Folivex/recordview/pages/SnapshotPack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // One file per process, rewritten for each input; the process id keeps fuzzers running side by
  // side from overwriting each other's pack.
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("folivex-fuzz-pack-" + std::to_string(getpid()) + ".kni")).string();
  {
    // The stream closes at the end of this block, so the bytes are in the file before Open reads
    // it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CSnapshotPack pack;
  if (pack.Open(path)) {
    for (const char* name : {"Content.htm", "images/a.png", "a", ""}) {
      pack.HasEntry(name);
      if (auto bytes = pack.Extract(name)) {
        std::string html(bytes->begin(), bytes->end());
        InsertContentPolicy(html, CWebPagePolicy::OutsidePages().ContentSecurityPolicy());
      }
    }
  }
  // The raw input is also marked as a page itself, so InsertContentPolicy is exercised even when
  // the bytes do not open as a pack.
  std::string text(reinterpret_cast<const char*>(data), size);
  InsertContentPolicy(text, CWebPagePolicy::OutsidePages().ContentSecurityPolicy());
  return 0;
}
