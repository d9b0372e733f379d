/*
 * Fills a 32- or 64-bit integer with bytes from getrandom, and throws when the kernel reports any
 * error other than an interrupted call.
 */
#include "SRC/RandomToken.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace {

void Fill(void* buffer, size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t got = getrandom(bytes, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    // getrandom may deliver fewer bytes than asked for, so the loop continues behind them.
    bytes += got;
    size -= static_cast<size_t>(got);
  }
}

}  // namespace

std::uint32_t RandomToken32() {
  std::uint32_t value = 0;
  Fill(&value, sizeof value);
  return value;
}

std::uint64_t RandomToken64() {
  std::uint64_t value = 0;
  Fill(&value, sizeof value);
  return value;
}
