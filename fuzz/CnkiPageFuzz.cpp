// CNKI record pages: whatever the page holds, the address found (if any)
// stays under the site's "/kcms/download.aspx?filename=" and ends with
// "dflag=pdfdown", with no way out of that path and no host of its own.
// ("&amp;" is decoded once: "&amp;amp;" rightly stays "&amp;".)
#include <cstdint>
#include <string_view>

#include "Folivex/services/freefile/CnkiPage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSite = "https://kns.example.cn";
  const auto address = FindCnkiPdfAddress(page, kSite);
  if (!address) return 0;
  const std::string_view text(*address);
  if (!text.starts_with("https://kns.example.cn/kcms/download.aspx?filename=")) __builtin_trap();
  if (!text.ends_with("dflag=pdfdown")) __builtin_trap();
  const std::string_view rest = text.substr(std::string_view("https://").size());
  if (rest.find("//") != std::string_view::npos || rest.find("..") != std::string_view::npos ||
      rest.find('@') != std::string_view::npos)
    __builtin_trap();
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) __builtin_trap();
  return 0;
}
