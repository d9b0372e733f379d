#include "Platform/ProfileFile_p.h"
#include "Platform/FileBytes.h"

#include <string>

namespace Platform::ProfileFile {

ReadResult ReadBytes(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {ec ? ReadStatus::Failed : ReadStatus::Missing, {}};
  std::optional<std::string> bytes = ReadFileBytes(file);
  if (!bytes) return {ReadStatus::Failed, {}};
  return {ReadStatus::Ok, std::move(*bytes)};
}

}  // namespace Platform::ProfileFile
