/*
 * Builds a zip archive with libzip, for a path on disk or in a memory buffer. A create method
 * opens the archive, the add methods queue sources, and Close has libzip read them and write the
 * result. archive_ is non-null only while a pack is open, so adding or closing at another time
 * returns false. memory_ is set only for a pack in memory.
 */
#include "FolIE/PackWriter.h"

#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

CPackWriter::~CPackWriter() { Discard(); }

bool CPackWriter::CreateFile(const std::filesystem::path& path) {
  Discard();
  int error = 0;
  archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive_) {
    errno = error == ZIP_ER_OPEN ? EACCES : EIO;
    return false;
  }
  // libzip makes the file only at the close; a folder that cannot take it
  // must fail here, where the user still learns of it.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::error_code code;
  if (!std::filesystem::is_directory(folder, code)) {
    Discard();
    // Set after Discard, whose cleanup could otherwise overwrite errno.
    errno = ENOENT;
    return false;
  }
  return true;
}

bool CPackWriter::CreateInMemory() {
  Discard();
  zip_error_t error;
  zip_error_init(&error);
  memory_ = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (memory_) {
    // The archive takes over one reference to the buffer; this second one keeps it alive past
    // zip_close, so that Close can read the finished bytes.
    zip_source_keep(memory_);
    archive_ = zip_open_from_source(memory_, ZIP_TRUNCATE, &error);
  }
  zip_error_fini(&error);
  if (!archive_) Discard();
  return archive_ != nullptr;
}

bool CPackWriter::AddFile(const std::string& entry, const std::filesystem::path& file) {
  if (!archive_) return false;
  zip_source_t* source = zip_source_file(archive_, file.c_str(), 0, -1);
  if (!source) return false;
  // An entry of the same name is replaced. The archive owns the source only once the add succeeds;
  // until then it must be freed here.
  if (zip_file_add(archive_, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

bool CPackWriter::AddBytes(const std::string& entry, std::string_view bytes) {
  if (!archive_) return false;
  // Copied because libzip reads the data at the close, when the caller's view may be gone. An
  // empty entry still asks for one byte, since malloc(0) may return null and would look like a
  // failure.
  void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
  if (!copy) return false;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  zip_source_t* source = zip_source_buffer(archive_, copy, bytes.size(), 1);
  if (!source) {
    std::free(copy);
    return false;
  }
  // The source was created with its free flag set, so freeing it also frees the copy.
  if (zip_file_add(archive_, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

bool CPackWriter::Close(std::vector<std::uint8_t>* bytes) {
  if (!archive_) return false;
  const bool closed = zip_close(archive_) == 0;
  // A failed zip_close leaves the archive allocated, so it has to be discarded separately.
  if (!closed) zip_discard(archive_);
  archive_ = nullptr;
  bool read = closed;
  if (memory_) {
    if (closed && bytes) {
      bytes->clear();
      zip_stat_t stat;
      read = zip_source_stat(memory_, &stat) == 0 && zip_source_open(memory_) == 0;
      if (read) {
        bytes->resize(stat.size);
        // A read shorter than the size from zip_source_stat makes Close return false.
        read = zip_source_read(memory_, bytes->data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        zip_source_close(memory_);
      }
    }
    zip_source_free(memory_);
    memory_ = nullptr;
  }
  return read;
}

void CPackWriter::Discard() {
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  if (memory_) zip_source_free(memory_);
  memory_ = nullptr;
}
