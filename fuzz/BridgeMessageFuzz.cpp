// What a page posts to its view's bridge: any text either is no call or a
// call whose method and arguments are texts of the message, never more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "SRC/BridgeMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<BridgeMessage> message = ParseBridgeMessage(text);
  if (!message) return 0;
  std::size_t total = message->method.size() + message->secret.size();
  for (const std::string& argument : message->args) total += argument.size();
  // JSON escapes only ever make the text longer than what they stand for.
  if (total > size) std::abort();
  return 0;
}
