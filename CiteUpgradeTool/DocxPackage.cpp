#include "CiteUpgradeTool/DocxPackage.h"

#include "Platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMainPartName = "word/document.xml";
// The start of a compound file, the container of the binary format.
constexpr std::string_view kCompoundFileMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// An entry name that would leave the folder it is unpacked into. The tool
// unpacks nothing, but it would pass such a name on in the copy it writes.
bool IsUnsafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return true;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Exactly `size` bytes at `offset`; false at an error or the file's end.
bool ReadAt(int fd, std::uint64_t offset, char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The start of a zip as a document holds it: a part's local header, or the
// end record of an empty archive.
bool StartsAsZip(std::string_view head) { return head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06"); }

std::uint32_t Little32(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint16_t Little16(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

// Whether the file ends with a zip's end record (its comment at most 64 KiB)
// whose central directory lies before it. Only the tail is read.
bool EndsAsZip(int fd, std::uint64_t size) {
  constexpr std::size_t kRecord = 22;
  if (size < kRecord) return false;
  const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, kRecord + 0xFFFF));
  std::string tail(tailSize, '\0');
  if (!ReadAt(fd, size - tailSize, tail.data(), tailSize)) return false;
  for (std::size_t at = tailSize - kRecord + 1; at-- > 0;) {
    const char* record = tail.data() + at;
    if (std::memcmp(record, "PK\x05\x06", 4) != 0) continue;
    if (at + kRecord + Little16(record + 20) != tailSize) continue;
    const std::uint32_t directorySize = Little32(record + 12);
    const std::uint32_t directoryOffset = Little32(record + 16);
    // A zip64 archive keeps the true values in records of its own.
    if (directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) return true;
    const std::uint64_t recordOffset = size - tailSize + at;
    return std::uint64_t{directoryOffset} + directorySize <= recordOffset;
  }
  return false;
}

// The archive read from the file, which stays open while it is used.
ZipPtr OpenArchive(int fd, std::uint64_t size) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  FILE* file = ::fdopen(copy, "rb");
  if (!file) {
    ::close(copy);
    return nullptr;
  }
  zip_error_t error;
  zip_error_init(&error);
  // The source closes the stream when it is freed.
  zip_source_t* source = zip_source_filep_create(file, 0, static_cast<zip_int64_t>(size), &error);
  if (!source) {
    std::fclose(file);
    zip_error_fini(&error);
    return nullptr;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (!archive) zip_source_free(source);
  return ZipPtr(archive);
}

// The entry's bytes; nullopt when it cannot be read (`tooLarge` false) or
// unpacks to more than `limit` bytes, whatever size the directory claims
// (`tooLarge` true).
std::optional<std::string> ReadEntry(zip_t* archive, zip_uint64_t index, std::size_t limit, bool& tooLarge) {
  tooLarge = false;
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
  if (!file) return std::nullopt;
  std::string bytes;
  char block[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), block, sizeof block);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(block, static_cast<size_t>(n));
    if (bytes.size() > limit) {
      tooLarge = true;
      return std::nullopt;
    }
  }
  return bytes;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool ReplaceMainPart(const fs::path& file, std::size_t index, const std::string& mainPart) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), 0, &error);
  if (!archive) return false;
  zip_source_t* source = zip_source_buffer(archive, mainPart.data(), mainPart.size(), 0);
  if (!source || zip_file_replace(archive, index, source, ZIP_FL_ENC_UTF_8) != 0) {
    if (source) zip_source_free(source);
    zip_discard(archive);
    return false;
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return false;
  }
  return true;
}

}  // namespace

CDocxPackage::~CDocxPackage() { Close(); }

void CDocxPackage::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

CDocxPackage::OpenResult CDocxPackage::Open(const fs::path& path) {
  Close();
  mainPart_.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OpenResult::kUnreadable;
  fd_ = fd;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return OpenResult::kUnreadable;
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
  changedSeconds_ = info.st_mtim.tv_sec;
  changedNanoseconds_ = info.st_mtim.tv_nsec;
  if (size_ > kMaxPackageSize) return OpenResult::kTooLarge;
  // The first bytes and the end record: whatever its size, a file that is
  // no zip is refused before anything else of it is read.
  char head[8] = {};
  const std::size_t headSize = static_cast<std::size_t>(std::min<std::uint64_t>(size_, sizeof head));
  if (!ReadAt(fd_, 0, head, headSize)) return OpenResult::kUnreadable;
  const std::string_view start(head, headSize);
  if (start.starts_with(kCompoundFileMagic)) return OpenResult::kBinaryDoc;
  if (!StartsAsZip(start) || !EndsAsZip(fd_, size_)) return OpenResult::kNotPackage;
  ZipPtr archive = OpenArchive(fd_, size_);
  if (!archive) return OpenResult::kNotPackage;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  std::optional<zip_uint64_t> main;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) return OpenResult::kNotPackage;
    if (IsUnsafeName(name)) return OpenResult::kUnsafeNames;
    if (!main && name == kMainPartName) main = static_cast<zip_uint64_t>(i);
  }
  if (!main) return OpenResult::kNoDocument;
  bool tooLarge = false;
  std::optional<std::string> part = ReadEntry(archive.get(), *main, kMaxMainPartSize, tooLarge);
  if (!part) return tooLarge ? OpenResult::kTooLarge : OpenResult::kDamaged;
  mainPart_ = std::move(*part);
  mainIndex_ = static_cast<std::size_t>(*main);
  return OpenResult::kOk;
}

bool CDocxPackage::SaveAs(const fs::path& target, const std::optional<std::string>& mainPart) const {
  if (fd_ < 0) return false;
  // The file opened, as it was then: one changed in place meanwhile would
  // give a copy of two states.
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != size_ ||
      info.st_mtim.tv_sec != changedSeconds_ || info.st_mtim.tv_nsec != changedNanoseconds_)
    return false;
  // Written beside the target and renamed over it: a document converted in
  // place keeps its permissions, and a failure leaves it as it was.
  return Platform::ReplaceFileThrough(target, [&](const fs::path& temp) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    std::string block(std::size_t{1} << 16, '\0');
    for (std::uint64_t offset = 0; ok && offset < size_;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size_ - offset));
      ok = ReadAt(fd_, offset, block.data(), n) && WriteAll(fd, std::string_view(block.data(), n));
      offset += n;
    }
    ok = ::close(fd) == 0 && ok;
    return ok && (!mainPart || ReplaceMainPart(temp, mainIndex_, *mainPart));
  });
}
