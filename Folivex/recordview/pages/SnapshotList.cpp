#include "Folivex/recordview/pages/SnapshotList.h"

#include <algorithm>
#include <cstdio>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/SnapshotPack.h"
#include "SRC/RandomToken.h"

SnapshotList& SnapshotList::Instance() {
  static SnapshotList list;
  return list;
}

std::uint32_t SnapshotList::Add(const std::string& packPath) {
  for (const Entry& entry : entries_)
    if (entry.path == packPath) return entry.id;
  if (entries_.size() >= kMaxEntries) entries_.pop_back();
  std::uint32_t id = 0;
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
  char id[16];
  std::snprintf(id, sizeof id, "%08X", SnapshotList::Instance().Add(packPath));
  return std::string(kBaseUrl) + "/NETID:" + id + "/Content.htm";
}

bool PackHasContent(const std::filesystem::path& packPath) {
  CSnapshotPack pack;
  return pack.Open(packPath) && pack.HasEntry("Content.htm");
}
