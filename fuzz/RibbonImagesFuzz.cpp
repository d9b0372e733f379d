// The add-in's two picture strips as they lie in the program folder: any
// bytes, split in two, read as PNG files and cut for a few tags.
#include "x64Adaptor/RibbonImages.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t half = size / 2;
  CRibbonImages images;
  if (!images.LoadFromMemory(bytes.substr(0, half), bytes.substr(half))) return 0;
  for (const char* tag : {"btnId0", "btnId2", "btnId4", "btnId12", "btnId5", "btnId-1", "btnId99999999999"}) {
    CComPtr<IRibbonPicture> picture;
    images.Cut(tag, &picture);
  }
  return 0;
}
