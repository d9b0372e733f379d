#pragma once
// The user's bookmarked journals, kept in "userconfig.xml" under the root's
// SETUP/JOUR/BOOKMARK as one element Jour (attributes "id", "name") each,
// in the user's order. The element is made when it is missing. Bookmarks
// that earlier versions kept under the root's JOUR/BOOKMARK are read after
// those and moved there on the first Load. Only the user removes a
// bookmark: a journal missing from the service's list stays bookmarked.
//
// Every change is written back at once; a file that exists but does not
// load is never overwritten (it holds the user's other settings), so such a
// save fails, as does one that cannot write.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Folivex/onlinesearch/journal/JournalList.h"

class CXmlDocument;

struct JournalBookmark {
  std::int32_t id = 0;
  std::string name;
};

class CJournalBookmarks {
 public:
  explicit CJournalBookmarks(std::filesystem::path userConfig) : path_(std::move(userConfig)) {}

  // Reads the bookmarks; a missing file or element gives none. False when
  // the file exists and does not load.
  bool Load();
  const std::vector<JournalBookmark>& Items() const { return items_; }
  const std::filesystem::path& Path() const { return path_; }
  bool Contains(std::int32_t id) const;

  // True when a list of journals lacks some bookmarked journal: a partial
  // answer of the service, or a journal it no longer offers.
  bool MissingFrom(const JournalList& list) const;
  // Writes `items` as the bookmarks; on success they are the new state, on
  // failure the old one stays.
  bool Save(const std::vector<JournalBookmark>& items);
  // Adds the journal at the end, or removes it when it is there.
  bool Toggle(std::int32_t id, const std::string& name);

 private:
  // Writes `items` as the bookmarks of the loaded document into the file.
  bool Write(CXmlDocument& document, const std::vector<JournalBookmark>& items);

  std::filesystem::path path_;
  std::vector<JournalBookmark> items_;
};

// An id as a bookmark writes it: a decimal integer read up to the first
// character that is none; 0 when nothing is.
std::int32_t ReadBookmarkId(const std::string& text);
