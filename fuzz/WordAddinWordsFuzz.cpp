// The word-processor channel's shared memory as another program leaves it:
// any bytes and any length, read as the three words a sender checks.
#include "SRC/WordAddinChannel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto words = WordAddinChannel::ReadWords(data, size)) {
    // A usable channel never names handle 0 or asks for no tries.
    if (words->Usable() && (words->handle == 0 || words->count < 1)) __builtin_trap();
  }
  return 0;
}
