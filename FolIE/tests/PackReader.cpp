/*
 * Reads a zip archive back with libzip into a map from entry name to uncompressed bytes. Both
 * forms of ReadPack only open the archive, from a file or from memory, and hand it to ReadArchive,
 * which also closes it; an archive that does not open gives an empty map.
 */
#include "FolIE/tests/PackReader.h"

#include <zip.h>

namespace Folivex::Test {

namespace {

PackEntries ReadArchive(zip_t* archive) {
  PackEntries entries;
  if (!archive) return entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, i, 0, &stat) != 0) continue;
    std::string bytes(stat.size, '\0');
    if (zip_file_t* file = zip_fopen_index(archive, i, 0)) {
      zip_fread(file, bytes.data(), stat.size);
      zip_fclose(file);
    }
    entries[stat.name] = bytes;
  }
  zip_close(archive);
  return entries;
}

}  // namespace

PackEntries ReadPack(const std::filesystem::path& path) {
  int error = 0;
  return ReadArchive(zip_open(path.c_str(), ZIP_RDONLY, &error));
}

PackEntries ReadPack(const std::vector<unsigned char>& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller, so the bytes must last until ReadArchive has closed
  // the archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  // An opened archive owns its source, so the source is freed here only when opening failed.
  if (!archive && source) zip_source_free(source);
  zip_error_fini(&error);
  return ReadArchive(archive);
}

}  // namespace Folivex::Test
