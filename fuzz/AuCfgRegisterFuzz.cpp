// "AuCfg.xml" as the auto-update server or anyone else may have left it:
// listing a database must neither crash nor leave a file that is not
// well-formed, and a saved file lists the database.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Folivex/core/AuCfgFile.h"
#include "SRC/XmlHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fuzz-aucfg-register-" + std::to_string(::getpid())) / "AuCfg.xml";
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string database = "/opt/Folivex/DB/R&D <1>.fvd";
  if (RegisterAuCfgDatabase(path, database) != AuCfgEdit::Saved) return 0;
  if (!ReadXmlFile(path)) std::abort();
  if (RegisterAuCfgDatabase(path, database) != AuCfgEdit::Unchanged) std::abort();  // listed once
  return 0;
}
