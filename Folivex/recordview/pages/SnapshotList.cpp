/*
 * Hands out random numbers for pack paths and converts them to and from the NETID part of an
 * address. BuildNetIdUrl registers a pack through Add; ReadNetId and Find lead from such a segment
 * back to the path.
 */
#include "Folivex/recordview/pages/SnapshotList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/SnapshotPack.h"
#include "SRC/RandomToken.h"

SnapshotList& SnapshotList::Instance() {
  static SnapshotList list;
  return list;
}

std::uint32_t SnapshotList::Add(const std::string& packPath) {
  // A known path keeps its place too, so adding it again does not delay its removal.
  for (const Entry& entry : entries_)
    if (entry.path == packPath) return entry.id;
  if (entries_.size() >= kMaxEntries) entries_.pop_back();
  std::uint32_t id = 0;
  // Zero stands for no pack in ReadNetId, so it is never handed out; a number in use is drawn
  // again.
  do {
    id = RandomToken32();
  } while (id == 0 || std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }));
  entries_.push_front(Entry{id, packPath});
  return id;
}

std::optional<std::string> SnapshotList::Find(std::uint32_t id) const {
  for (const Entry& entry : entries_)
    if (entry.id == id) return entry.path;
  return std::nullopt;
}

std::string BuildNetIdUrl(const std::string& packPath) {
  return NetIdFolder(SnapshotList::Instance().Add(packPath)) + "Content.htm";
}

std::string NetIdFolder(std::uint32_t id) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08X", id);
  return std::string(kBaseUrl) + "/NETID:" + digits + "/";
}

std::uint32_t ReadNetId(std::string_view segment) {
  constexpr std::string_view kPrefix = "NETID:";
  std::uint64_t id = 0;
  for (char c : segment.substr(std::min(segment.size(), kPrefix.size()))) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) break;
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    // Capping at 2^32 keeps further digits from overflowing 64 bits: "1FFFFFFFF" stops at
    // 0x100000000 and gives 0 below.
    id = std::min<std::uint64_t>(id * 16 + static_cast<std::uint64_t>(digit), 0x100000000ull);
  }
  return id > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(id);
}

bool PackHasContent(const std::filesystem::path& packPath) {
  CSnapshotPack pack;
  return pack.Open(packPath) && pack.HasEntry("Content.htm");
}
