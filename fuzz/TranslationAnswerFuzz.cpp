// The translation service's answer: the page is parsed for its "result_box",
// and that text is cut into parts and sentences against two texts sent.
#include "Folivex/recordview/translation/WebTranslation.h"
#include "SRC/TidyLookup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  const auto translation = FindInnerTextById(page, "result_box");
  std::vector<std::string> texts = {"Heart failure. Kidney injury.", "", "Title"};
  TranslateTextList(texts, [&](std::string& text) {
    text = translation ? *translation : page;
    return true;
  });
  return 0;
}
