// The first reply of Web of Science's export, from which the browser search
// takes the export form it posts next.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Folivex/onlinesearch/search/BrowserImportText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  const std::string form = BrowserImportText::PersContainerFormText(html);
  // The text never ends with a separator. (A reply need not hold the class
  // name as one run of bytes: the parser drops control bytes inside it.)
  if (!form.empty() && form.back() == '&') std::abort();
  return 0;
}
