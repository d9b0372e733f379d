// The stored order of the Chinese databases, as a hand edit of "Config.xml"
// or another program may leave it: whatever it holds, it lists databases
// only, never none, and what is saved from the list reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Folivex/onlinesearch/SearchPluginOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<int> listed =
      SearchPluginOrder::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (listed.empty()) std::abort();
  for (int number : listed)
    if (!SearchPluginOrder::FindDatabase(number)) std::abort();
  if (SearchPluginOrder::Parse(SearchPluginOrder::Format(listed)) != listed) std::abort();
  return 0;
}
