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
constexpr const char* kNewRoot = "userconfig";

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
  for (CElement jour = document.SelectElement(kBookmarkPath).GetFirstChild(); jour; jour = jour.GetNextSibling()) {
    if (jour.GetName() != "Jour") continue;
    items_.push_back({ReadBookmarkId(jour.GetAttribute("id")), jour.GetAttribute("name")});
  }
  return true;
}

bool CJournalBookmarks::Contains(std::int32_t id) const {
  return std::ranges::any_of(items_, [id](const JournalBookmark& item) { return item.id == id; });
}

bool CJournalBookmarks::RemoveUnknown(const JournalList& list) {
  // Only a list of journals says which are gone.
  if (!HoldsJournals(list)) return false;
  std::vector<JournalBookmark> known;
  for (const JournalBookmark& item : items_)
    if (FindJournal(list, item.id)) known.push_back(item);
  if (known.size() == items_.size()) return false;
  if (!Save(known)) items_ = std::move(known);
  return true;
}

bool CJournalBookmarks::Save(const std::vector<JournalBookmark>& items) {
  CXmlDocument document;
  std::error_code error;
  if (!document.Load(path_)) {
    if (std::filesystem::exists(path_, error)) return false;
    document.CreateRoot(kNewRoot);
  }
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
