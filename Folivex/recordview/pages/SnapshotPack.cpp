/*
 * Wraps a libzip archive opened for reading. Open replaces whatever archive was held, and without
 * one HasEntry finds nothing and Extract gives nullopt.
 */
#include "Folivex/recordview/pages/SnapshotPack.h"

#include <string>

#include <zip.h>

CSnapshotPack::~CSnapshotPack() { Close(); }

bool CSnapshotPack::Open(const std::filesystem::path& path) {
  Close();
  int error = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  return archive_ != nullptr;
}

void CSnapshotPack::Close() {
  // Discarding frees the archive without writing anything back.
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
}

bool CSnapshotPack::HasEntry(std::string_view name) const {
  return archive_ && !name.empty() && zip_name_locate(archive_, std::string(name).c_str(), 0) >= 0;
}

std::optional<std::vector<std::uint8_t>> CSnapshotPack::Extract(std::string_view name) const {
  // A NUL inside the name would cut the C string short and find another entry: "a.htm\0x" would
  // give "a.htm".
  if (!archive_ || name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  const zip_int64_t index = zip_name_locate(archive_, std::string(name).c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The declared size is checked before the buffer is allocated from it.
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
      stat.size > kMaxEntrySize)
    return std::nullopt;
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<size_t>(stat.size));
  zip_uint64_t done = 0;
  bool ok = true;
  while (done < stat.size) {
    // A read may give fewer bytes than asked for; ending before the declared size refuses the
    // entry.
    const zip_int64_t read = zip_fread(file, bytes.data() + done, stat.size - done);
    if (read <= 0) {
      ok = false;
      break;
    }
    done += static_cast<zip_uint64_t>(read);
  }
  // A last read past the declared size lets libzip check the entry's CRC.
  std::uint8_t extra = 0;
  // 1 here means data beyond the declared size, -1 a failed read or check.
  if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
  zip_fclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}
