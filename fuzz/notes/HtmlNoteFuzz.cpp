// Old notes keep HTML of any shape; the conversion's RTF is read by the
// note editor.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Folivex/recordview/notes/HtmlNoteToRtf.h"
#include "Folivex/recordview/notes/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string rtf = ConvertHtmlNoteToRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)ReadRtf(rtf);
  return 0;
}
