// A user's settings file, and a later version's defaults, merged: any bytes
// on either side. A merge that writes must give a file that reads again and
// that a second merge with the same defaults leaves alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "SRC/SettingsRescue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view user = input.substr(0, split);
  const std::string_view defaults =
      split == std::string_view::npos ? SettingsRescue::ShippedDefaults("Config.xml") : input.substr(split + 1);
  const std::optional<std::string> merged = SettingsRescue::MergeDefaults(user, defaults);
  if (merged && SettingsRescue::MergeDefaults(*merged, defaults)) std::abort();
  return 0;
}
