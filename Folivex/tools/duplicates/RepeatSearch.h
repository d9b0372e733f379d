#pragma once
// The duplicate search without its dialog: which fields can be compared,
// which folders a scope covers, the statement that finds the records whose
// key another record of the scope shares, and the cut of its rows into
// groups.
//
// The engine groups and orders by the key; the cut compares each row with
// its group's first row by the same rules as SQL's GROUP BY (NULL equals
// NULL, numbers by value, texts byte for byte, a number never equals a
// text), so every group the cut makes is one of the statement's groups and
// none holds a single record.

#include "FolIO/ISqlDatabase.h"
#include "Folivex/tools/duplicates/RepeatGroup.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ITemplate;
struct IUserTable;

// One field the search offers: the column and its caption in the general
// type.
struct RepeatField {
  std::string name;
  std::string caption;
};

class CRepeatSearch {
 public:
  // Columns that FolIO::FindField does not know as stored values are
  // refused (E_INVALIDARG): a template read from a file could name
  // anything, and the names become part of the statement. A name in any
  // letter case is taken as the column's own spelling.
  CRepeatSearch(const std::vector<std::string>& columns, bool ignoreSymbols, bool ignoreCase);

  const std::vector<std::string>& Columns() const { return columns_; }
  // The second argument of RemoveBlank: 1 symbols, 2 case, 3 both; 0 when
  // values are compared as they are.
  int FoldMode() const { return foldMode_; }

  // The statement over the folders of `folderIds` (a normalised id list;
  // empty: every folder but the recycle bin and the folders deleted into
  // it). Records empty in any compared field are left out.
  std::string Statement(const std::string& folderIds) const;

  // Runs the statement and cuts its rows into groups; a failure of the
  // engine is thrown (CComError).
  std::vector<RepeatGroup> Run(const SqlConnection& database, const std::string& folderIds) const;
  // The same, each group handed to `take` once its last row is read, so a
  // window can show the first groups while the later ones are read.
  void Run(const SqlConnection& database, const std::string& folderIds,
           const std::function<void(RepeatGroup&&)>& take) const;

  // Whether a row with these values belongs to the group whose first row
  // has `reference`.
  bool SameKey(const std::vector<Variant>& reference, const std::vector<Variant>& values) const;

  // "12,3,12" -> "12,3": the segments sorted as texts, each once. A segment that
  // is not a decimal id is refused (E_INVALIDARG).
  static std::string NormalizeIdList(std::string_view text);
  // Removes the symbols that ignoring symbols drops, in place.
  static void RemoveSymbols(std::string& text);

  // The fields of the general type the search can compare, in its order:
  // columns of values, not files, notes, folders or labels.
  static std::vector<RepeatField> ComparableFields(ITemplate* general);

  // The folder ids of a folder scope: each folder with every folder below
  // it, joined by ",". The recycle bin and what lies in it come in only as
  // a chosen folder, never as a folder below another (it lies below the
  // root). Folders deleted meanwhile are left out; nullopt when no chosen
  // folder is left (an empty scope); an empty list of folders gives "",
  // which searches the whole library.
  static std::optional<std::string> ScopeFolderIds(IUserTable* database, const std::vector<std::int32_t>& folders);

 private:
  // The column as compared: folded when symbols or case are ignored.
  std::string Key(const std::string& column) const;
  std::string KeyList() const;
  std::string FilledKey() const;
  std::string Fold(const Variant& value) const;

  std::vector<std::string> columns_;
  int foldMode_ = 0;
};
