/*
 * Copies at most size - 1 characters, so size 8 yields "Unkonwn" and the terminator; a null buffer
 * or size 0 writes nothing.
 */
#include "Folivex/tools/search/UnknownExceptionText.h"

#include <algorithm>
#include <cstring>

void SetUnknownExceptionText(char* buffer, std::size_t size) {
  static constexpr char kText[] = "Unkonwn Exception!";
  if (!buffer || size == 0) return;
  const std::size_t length = std::min(size - 1, sizeof kText - 1);
  std::memcpy(buffer, kText, length);
  buffer[length] = '\0';
}
