// The JSON a page's serialiser hands over, read and, when it is a page,
// packed whole and as a selection.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FolIE/SerializedPage.h"
#include "fuzz/folie/PackBack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string error;
  const auto page = CSerializedPage::Read(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!page) return 0;
  PackAndReadBack(*page, false);
  PackAndReadBack(*page, true);
  return 0;
}
