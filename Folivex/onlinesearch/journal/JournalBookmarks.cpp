#include "Folivex/onlinesearch/journal/JournalBookmarks.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "SRC/XmlDocument.h"

namespace {

// Below the file's root ("userconfig"), beside the other settings.
constexpr const char* kBookmarkPath = "SETUP/JOUR/BOOKMARK";
// Where earlier versions kept them: straight below the root.
constexpr const char* kOldBookmarkPath = "JOUR/BOOKMARK";
constexpr const char* kNewRoot = "userconfig";

void ReadItems(const CElement& bookmarks, std::vector<JournalBookmark>& items) {
  for (CElement jour = bookmarks.GetFirstChild(); jour; jour = jour.GetNextSibling()) {
    if (jour.GetName() != "Jour") continue;
    const std::int32_t id = ReadBookmarkId(jour.GetAttribute("id"));
    if (std::ranges::any_of(items, [id](const JournalBookmark& item) { return item.id == id; })) continue;
    items.push_back({id, jour.GetAttribute("name")});
  }
}

}  // namespace

std::int32_t ReadBookmarkId(const std::string& text) {
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

bool CJournalBookmarks::Load() {
  items_.clear();
  CXmlDocument document;
  std::error_code error;
  if (!document.Load(path_)) return !std::filesystem::exists(path_, error);
  ReadItems(document.SelectElement(kBookmarkPath), items_);
  // Bookmarks of an earlier version follow the current ones and move to
  // where they are kept now; while the move cannot be written they are read
  // from the old place again.
  const CElement old = document.SelectElement(kOldBookmarkPath);
  if (!old) return true;
  std::vector<JournalBookmark> items = items_;
  ReadItems(old, items);
  CElement jour = old.GetParent();
  jour.RemoveChild(old);
  if (!jour.GetFirstChild()) document.GetRoot().RemoveChild(jour);
  if (!Write(document, items)) items_ = std::move(items);
  return true;
}

bool CJournalBookmarks::Contains(std::int32_t id) const {
  return std::ranges::any_of(items_, [id](const JournalBookmark& item) { return item.id == id; });
}

bool CJournalBookmarks::MissingFrom(const JournalList& list) const {
  return HoldsJournals(list) &&
         std::ranges::any_of(items_, [&list](const JournalBookmark& item) { return !FindJournal(list, item.id); });
}

bool CJournalBookmarks::Save(const std::vector<JournalBookmark>& items) {
  CXmlDocument document;
  std::error_code error;
  if (!document.Load(path_)) {
    if (std::filesystem::exists(path_, error)) return false;
    document.CreateRoot(kNewRoot);
  }
  return Write(document, items);
}

bool CJournalBookmarks::Write(CXmlDocument& document, const std::vector<JournalBookmark>& items) {
  CElement bookmarks = document.GetOrCreateElement(document.GetRoot().GetName() + "/" + kBookmarkPath);
  if (!bookmarks) return false;
  bookmarks.RemoveAllChildren();
  for (const JournalBookmark& item : items) {
    CElement jour = bookmarks.AddChild("Jour");
    jour.SetAttribute("id", std::to_string(item.id));
    jour.SetAttribute("name", item.name);
  }
  if (!document.SaveAs(path_)) return false;
  items_ = items;
  return true;
}

bool CJournalBookmarks::Toggle(std::int32_t id, const std::string& name) {
  std::vector<JournalBookmark> items = items_;
  if (Contains(id))
    std::erase_if(items, [id](const JournalBookmark& item) { return item.id == id; });
  else
    items.push_back({id, name});
  return Save(items);
}
