// Downloaded full texts: whatever the bytes, the check answers without
// crashing, and only bytes that start as a PDF, end with its "%%EOF" and
// white space, and whose cross-reference points at its objects count as
// whole.
#include <cstdint>
#include <string_view>

#include "Folivex/services/freefile/PdfCrossReference.h"
#include "Folivex/services/freefile/WholePdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (CheckPdfBytes(bytes) != PdfCheck::kWhole) return 0;
  if (!bytes.starts_with("%PDF")) __builtin_trap();
  const std::size_t eof = bytes.rfind("%%EOF");
  if (eof == std::string_view::npos) __builtin_trap();
  constexpr std::string_view kWhite("\0\t\n\f\r ", 6);
  if (bytes.find_first_not_of(kWhite, eof + 5) != std::string_view::npos) __builtin_trap();
  if (CheckCrossReference(bytes.substr(0, eof + 5)) == CrossReference::kBroken) __builtin_trap();
  return 0;
}
