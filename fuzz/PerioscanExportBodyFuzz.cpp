// Values of the export page's fields, whatever the page holds: the body
// keeps its four fields and the fixed rest, and no value adds a field,
// ends one early or carries a comma.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Perioscan/ExportBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Four values separated by NUL bytes.
  std::string values[4];
  int at = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && at < 3) ++at;
    else values[at] += static_cast<char>(data[i]);
  }
  const auto body = Perioscan::BuildExportBody({values[0], values[1], values[2], values[3]});
  if (!body) return 0;
  std::size_t ampersands = 0;
  std::size_t equals = 0;
  for (const char c : *body) {
    ampersands += c == '&';
    equals += c == '=';
    if (c == ',' || static_cast<unsigned char>(c) >= 0x80 || c == ' ') std::abort();
  }
  // Three between the four fields and twelve in the fixed rest; an equals
  // sign for each of the sixteen fields.
  if (ampersands != 15 || equals != 16 || body->rfind("No=", 0) != 0) std::abort();
  return 0;
}
