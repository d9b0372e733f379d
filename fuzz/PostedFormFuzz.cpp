// The form a Web of Science page posts, as the browser search reads it
// before it decides whether the post is its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Folivex/onlinesearch/search/BrowserImportText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& [name, value] : BrowserImportText::ParsePostedForm(text)) {
    // Every name and value is a segment of the text without its separators.
    if (name.empty() || name.find_first_of("&=") != std::string::npos) std::abort();
    if (value.find('&') != std::string::npos || value.find('=') != std::string::npos) std::abort();
    if (text.find(name) == std::string::npos || text.find(value) == std::string::npos) std::abort();
  }
  return 0;
}
