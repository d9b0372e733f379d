#include "CiteUpgradeTool/DocxPackage.h"

#include "Platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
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

std::optional<std::string> ReadCapped(const fs::path& path, std::size_t limit) {
  // The size first: a file over the limit is refused before a byte of it is
  // read. The read stops at the limit all the same, for a file that grows.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || static_cast<std::uintmax_t>(info.st_size) > limit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    bytes.append(block, static_cast<size_t>(in.gcount()));
    if (bytes.size() > limit) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The archive over the bytes, which must outlive it.
ZipPtr OpenArchive(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) return nullptr;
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

CDocxPackage::OpenResult CDocxPackage::Open(const fs::path& path) {
  bytes_.clear();
  mainPart_.clear();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return OpenResult::kUnreadable;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > kMaxPackageSize) return OpenResult::kTooLarge;
  std::optional<std::string> bytes = ReadCapped(path, kMaxPackageSize);
  if (!bytes) return OpenResult::kUnreadable;
  if (std::string_view(*bytes).starts_with(kCompoundFileMagic)) return OpenResult::kBinaryDoc;
  bytes_ = std::move(*bytes);
  ZipPtr archive = OpenArchive(bytes_);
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
  // Written beside the target and renamed over it: a document converted in
  // place keeps its permissions, and a failure leaves it as it was.
  return Platform::ReplaceFileThrough(target, [&](const fs::path& temp) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes_);
    ok = ::close(fd) == 0 && ok;
    return ok && (!mainPart || ReplaceMainPart(temp, mainIndex_, *mainPart));
  });
}
