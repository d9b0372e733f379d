// Notes arrive as RTF from any writer (older versions, imported records).
// What the reader makes of them is written and read again: the second
// reading must give the same note, or a save would change it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Folivex/recordview/notes/RtfReader.h"
#include "Folivex/recordview/notes/RtfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const RtfDocument document = ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)document.PlainText();
  if (!(ReadRtf(WriteRtf(document)) == document)) std::abort();
  return 0;
}
