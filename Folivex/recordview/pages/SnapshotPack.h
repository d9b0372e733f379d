#pragma once
// A saved web page's pack (".kni"): a zip file whose entries are the page
// ("Content.htm") and its pictures and style sheets under their relative
// paths. Entry names compare exactly, case included.
//
//   CSnapshotPack pack;
//   if (pack.Open(path)) if (auto bytes = pack.Extract("Content.htm")) ...

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

struct zip;

class CSnapshotPack {
 public:
  // A page entry larger than this unpacked is refused: a pack is outside
  // data, and a small entry can claim or unpack to any size.
  static constexpr std::uint64_t kMaxEntrySize = 64ull << 20;

  CSnapshotPack() = default;
  ~CSnapshotPack();
  CSnapshotPack(const CSnapshotPack&) = delete;
  CSnapshotPack& operator=(const CSnapshotPack&) = delete;

  // False when the file is missing or no zip file.
  bool Open(const std::filesystem::path& path);
  void Close();

  bool HasEntry(std::string_view name) const;
  // The entry's unpacked bytes; nullopt when it is missing, too large or
  // damaged.
  std::optional<std::vector<std::uint8_t>> Extract(std::string_view name) const;

 private:
  zip* archive_ = nullptr;
};
