// The record list of an auto-update run as the database file holds it: the
// history follows it only when it is decimal ids joined by single commas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Folivex/onlinesearch/autoupdate/AutoUpdateTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!AutoUpdateTables::IsIdList(text)) return 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string segment = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (segment.empty() || segment.find_first_not_of("0123456789") != std::string::npos) std::abort();
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return 0;
}
