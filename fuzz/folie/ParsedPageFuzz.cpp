// A page's bytes, as a frame of another origin arrives, parsed and packed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FolIE/ParsedPage.h"
#include "fuzz/folie/PackBack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte picks the reply's charset, as a server names it.
  static const char* const kCharsets[] = {"", "", "gbk", "utf-8", "iso-8859-1", "utf-16", "bogus"};
  const char* charset = size ? kCharsets[data[0] % 7] : "";
  CParsedPage page(bytes.substr(size ? 1 : 0), "http://127.0.0.1:9/dir/page.htm", charset);
  PackAndReadBack(page, size && (data[0] & 0x80));
  return 0;
}
