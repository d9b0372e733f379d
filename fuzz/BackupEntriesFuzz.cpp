// The entries of a backup list: any JSON value as `data` gives entries
// (none when it is no array, at most one per element) without throwing.
#include <cstdint>
#include <memory>
#include <string>

#include <json/json.h>

#include "Folivex/services/backup/BackupProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json::CharReaderBuilder builder;
  builder["stackLimit"] = 64;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  const std::vector<BackupEntry> entries = ReadBackupEntries(value);
  if (!value.isArray() && !entries.empty()) __builtin_trap();
  if (entries.size() > value.size()) __builtin_trap();
  return 0;
}
