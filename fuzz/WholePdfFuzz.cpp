// Downloaded full texts: whatever the bytes, the check answers without
// crashing, and only bytes that start as a PDF and end with its trailer
// count as whole.
#include <cstdint>
#include <string_view>

#include "Folivex/services/freefile/WholePdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (CheckPdfBytes(bytes) != PdfCheck::kWhole) return 0;
  if (!bytes.starts_with("%PDF")) __builtin_trap();
  const std::size_t tail = size > 1024 ? size - 1024 : 0;
  if (bytes.find("%%EOF", tail) == std::string_view::npos) __builtin_trap();
  return 0;
}
