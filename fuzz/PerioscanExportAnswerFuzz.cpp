// The site's export answer, whatever bytes it holds: its encoding is found
// and decoding gives valid UTF-8 without a NUL, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Perioscan/TextEncoding.h"
#include "Platform/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool bom = false;
  const int encoding = Perioscan::DetectTextEncoding(data, size, bom);
  if (encoding != -1 && encoding != Perioscan::kCodePageAnsi && encoding != Perioscan::kCodePageUtf8 &&
      encoding != Perioscan::kCodePageUtf16)
    std::abort();
  if (bom && encoding != Perioscan::kCodePageUtf8 && encoding != Perioscan::kCodePageUtf16) std::abort();
  const auto text = Perioscan::DecodeExportAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (text && (!Platform::IsValidUtf8(*text) || text->find('\0') != std::string::npos)) std::abort();
  if (text && encoding == -1) std::abort();
  return 0;
}
