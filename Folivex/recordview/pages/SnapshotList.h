#pragma once
// The saved web pages a page address may name. The format preview registers
// a pack's path and shows "folivex://local/NETID:<id>/Content.htm"; the
// page's pictures resolve under the same segment. Ids are random, so an
// address names only a pack the program registered itself. In memory only,
// newest first, at most 101 packs: the oldest goes first.
//
//   view->LoadURL(BuildNetIdUrl(packPath));

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class SnapshotList {
 public:
  static constexpr size_t kMaxEntries = 101;

  static SnapshotList& Instance();

  // The pack's id; a path already held (compared exactly) keeps its id.
  std::uint32_t Add(const std::string& packPath);
  std::optional<std::string> Find(std::uint32_t id) const;
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint32_t id;
    std::string path;
  };
  std::deque<Entry> entries_;
};

// "folivex://local/NETID:%08X/Content.htm" for the pack, registering it.
std::string BuildNetIdUrl(const std::string& packPath);
// "folivex://local/NETID:%08X/": where the entries of that pack are.
std::string NetIdFolder(std::uint32_t id);
// The id of a segment "NETID:<hexadecimal digits>..."; 0 (no pack) for a
// number beyond 32 bits.
std::uint32_t ReadNetId(std::string_view segment);

// The pack opens and holds the entry "Content.htm".
bool PackHasContent(const std::filesystem::path& packPath);
