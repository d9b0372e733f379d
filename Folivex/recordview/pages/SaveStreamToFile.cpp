/*
 * Copies a stream to a file block by block; a null stream still creates or empties the file and
 * counts as success.
 */
#include "Folivex/recordview/pages/SaveStreamToFile.h"

#include <fstream>

bool SaveStreamToFile(IStream* stream, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  if (!stream) return true;
  stream->Seek(0, STREAM_SEEK_SET, nullptr);
  char block[4096];
  for (;;) {
    ULONG read = 0;
    if (FAILED(stream->Read(block, sizeof block, &read)) || read == 0) break;
    out.write(block, read);
  }
  return true;
}
