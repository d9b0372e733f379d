// "AuCfg.xml" as the auto-update server or anyone else may have left it:
// marking an update due must neither crash nor leave a file that is not
// well-formed when it started as one.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <libxml/tree.h>

#include "Folivex/core/AuCfgFile.h"
#include "SRC/XmlHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fuzz-aucfg-" + std::to_string(::getpid())) / "AuCfg.xml";
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const bool wellFormed = ReadXmlFile(path) != nullptr;
  const AuCfgEdit result = MarkUpdateDue(path);
  if (result == AuCfgEdit::Saved && !ReadXmlFile(path)) std::abort();
  if (!wellFormed && result != AuCfgEdit::Unreadable) std::abort();
  return 0;
}
