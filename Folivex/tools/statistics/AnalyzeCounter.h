#pragma once
// The statistics page's queries, without windows: counting a dimension over
// a folder scope or over a list of records (the tree and the chart count the
// same way, so one value never shows two numbers), the order of the counted
// values, and the records behind a dimension, a value, a mark or a label.
//
// A field text holds several values separated by ";" (authors, keywords,
// institutions; a journal or a year holds one, and is split all the same,
// since a value is what lies between separators). Each distinct value of a
// record counts once for that record, however often the text repeats it.
//
// Folder scopes and record lists are bound to one parameter as a JSON array
// (any length, never pasted into the statement); values searched with LIKE
// are bound with their '%' and '_' escaped. Every call runs on the
// connection given, on the caller's thread: the windows run them on a
// worker with a connection of its own.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FolIO/ISqlDatabase.h"
#include "Folivex/tools/statistics/AnalyzeTypes.h"

struct ILIFolder;
struct IUserTable;

namespace Analyze {

using Ids = std::vector<std::int32_t>;
// Lower-case values left out of a count (filter words, removed values).
using LeftOut = std::set<std::string>;

// The distinct, trimmed, non-empty parts of a field text, in the order they
// first occur.
std::vector<std::string_view> SplitParts(std::string_view text);
// Whether one of the parts equals the value exactly (letter case counts).
bool HasPart(std::string_view text, std::string_view value);

// With pinyin order ascending by ComparePinyin, else by count, largest
// first; values that rank equal keep their byte order.
void SortResults(DimensionResults& results, bool pinyinOrder);

// What the tree analyses: its root's caption and the folders whose records
// count (empty: every record of the library).
struct AnalyzeScope {
  std::string rootCaption;
  Ids folders;
};
// For a folder ("基本分析(name)": the folder, with the folders below it when
// asked, never the recycle bin or what lies in it), or for all records
// ("全部记录": no folder, or the recycle bin itself).
AnalyzeScope MakeAnalyzeScope(IUserTable* database, ILIFolder* folder, bool includeChildFolders);

struct LabelCount {
  std::int32_t id = 0;
  std::string title;
  int count = 0;
};

class AnalyzeCounter {
 public:
  explicit AnalyzeCounter(SqlConnection sql) : sql_(std::move(sql)) {}

  // The values of a dimension over the records of the folders (empty:
  // all records), without those whose lower-case text is left out; in byte
  // order of the values.
  DimensionResults CountDimension(const StatisticsDimension& dimension, const Ids& scope,
                                  const LeftOut& leftOut) const;
  // The same over a list of records.
  DimensionResults CountRecords(const StatisticsDimension& dimension, const Ids& records,
                                const LeftOut& leftOut) const;

  // Every record of the scope (empty: of the library), whether or not it
  // carries the dimension.
  Ids ScopeRecords(const Ids& scope) const;
  // The records of the scope one of whose parts is exactly the value.
  Ids ValueRecords(const StatisticsDimension& dimension, const Ids& scope, const std::string& value) const;
  // The same among a list of records.
  Ids ValueRecordsAmong(const StatisticsDimension& dimension, const Ids& records, const std::string& value) const;

  // Records with ReadStatus 3 to 7 (the custom marks): count per value,
  // index 0 for 3.
  std::array<int, 5> CountMarks() const;
  Ids MarkRecords(int readStatus) const;
  Ids ClassLabelRecords(std::int32_t clid) const;

 private:
  DimensionResults Count(const std::string& sql, const SqlParams& params, const LeftOut& leftOut) const;
  Ids ReadIds(const std::string& sql, const SqlParams& params) const;
  Ids ExactMatches(const std::string& sql, const SqlParams& params, const std::string& value) const;

  SqlConnection sql_;
};

// The labels that at least one record carries, in the database's label
// order, with their record counts.
std::vector<LabelCount> CountClassLabels(IUserTable* database);

}  // namespace Analyze
