/*
 * Turns the ";"-separated field texts of the Literature table into counts per value, and finds the
 * record ids behind a value, a mark or a label. Both dimension counts let SQL group identical
 * texts and then share Count, which splits each text and adds the group's number to every part.
 * Both value lookups share ExactMatches, which splits with the same SplitParts, so a count and a
 * lookup agree on what a value is. Nothing is cached between calls; each one runs its statement
 * again.
 */
#include "Folivex/tools/statistics/AnalyzeCounter.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "FolIO/FolderTree.h"
#include "FolIO/IClassLabel.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "FolIO/LikePattern.h"
#include "SRC/Utility.h"

namespace Analyze {
namespace {

// Bound as one parameter: the ids of a scope or a record list.
const char* const kIdsOf = "(SELECT value FROM json_each(?))";

// The records of the scope's folders; with no folders, every live record of
// the library (none only in the recycle bin).
std::string ScopeCondition(const Ids& scope, SqlParams& params) {
  // An empty scope binds nothing, while a folder scope binds one parameter for its single
  // placeholder. Callers must therefore append their own parameters in the order their
  // placeholders stand in the statement.
  if (scope.empty()) return "LIID IN (" + FolIO::LiveRecordsSql() + ")";
  params.push_back(FolIO::IdArray(scope));
  // A record filed in two of the folders still counts once, because the nexus is read through a
  // subquery and not joined.
  return std::string("LIID IN (SELECT LIID FROM FolderNexus WHERE FOID IN ") + kIdsOf + ")";
}


// Also reads record ids. Null, text that does not begin with a number and a number too large for
// int give 0, since from_chars leaves count untouched on failure.
int ParseCount(const char* text) {
  int count = 0;
  if (text) std::from_chars(text, text + std::char_traits<char>::length(text), count);
  return count;
}

// Together with std::equal_to<>, lets Count look up a string_view without building a std::string
// for each part. This relies on the standard's guarantee that a string and a view of the same
// characters hash alike.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

// The parts are views into the text, so its buffer must outlive them. "Li; Wang;;Li" gives Li and
// Wang: the empty part and the second Li are dropped, while "li" would stay as a value of its own.
std::vector<std::string_view> SplitParts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = TrimBlanks(text.substr(start, end - start));
    if (!part.empty() && std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
    // After the last part start becomes size + 1, which ends the loop. A closing ";" leaves start
    // equal to size, still a valid substr position, and the empty part it yields is dropped.
    start = end + 1;
  }
  return parts;
}

// An empty value, or one that contains ";", matches nothing, since no part can look like that.
bool HasPart(std::string_view text, std::string_view value) {
  const std::vector<std::string_view> parts = SplitParts(text);
  return std::find(parts.begin(), parts.end(), value) != parts.end();
}

void SortResults(DimensionResults& results, bool pinyinOrder) {
  if (pinyinOrder) {
    std::sort(results.begin(), results.end(), [](const DimensionResult& a, const DimensionResult& b) {
      const int order = ComparePinyin(a.value, b.value);
      // std::sort is not stable, so values that ComparePinyin ranks equal need the byte comparison
      // to come out in the same order every time.
      return order != 0 ? order < 0 : a.value < b.value;
    });
  } else {
    std::sort(results.begin(), results.end(), [](const DimensionResult& a, const DimensionResult& b) {
      return a.count != b.count ? a.count > b.count : a.value < b.value;
    });
  }
}

AnalyzeScope MakeAnalyzeScope(IUserTable* database, ILIFolder* folder, bool includeChildFolders) {
  std::int32_t id = 0;
  if (folder) ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
  if (!folder || id == kRecycleBinFolder) return {"全部记录", {}};
  std::string name;
  ThrowIfFailed(folder->GetName(&name), ILIFolder::kIID);
  AnalyzeScope scope{"基本分析(" + name + ")", {id}};
  if (!includeChildFolders) return scope;
  std::string below;
  ThrowIfFailed(folder->GetSubFolderIds(&below), ILIFolder::kIID);
  // The recycle bin lies below the root: what was deleted is not analysed.
  std::set<std::int32_t> binned{kRecycleBinFolder};
  CComPtr<ILIFolder> bin;
  // The bin's own id is left out even when the bin cannot be opened; the folders inside it are
  // known only when GetFolder succeeds.
  if (database && database->GetFolder(kRecycleBinFolder, &bin) == S_OK && bin) {
    std::string inBin;
    ThrowIfFailed(bin->GetSubFolderIds(&inBin), ILIFolder::kIID);
    for (const std::int32_t binnedId : FolIO::ParseIdList(inBin)) binned.insert(binnedId);
  }
  for (const std::int32_t child : FolIO::ParseIdList(below))
    if (!binned.contains(child)) scope.folders.push_back(child);
  return scope;
}

// A column name cannot be bound as a parameter, so it is pasted into the statement:
// dimension.column must be a real column of Literature and never user text.
DimensionResults AnalyzeCounter::CountDimension(const StatisticsDimension& dimension, const Ids& scope,
                                                const LeftOut& leftOut) const {
  const std::string column = dimension.column;
  std::string sql = "SELECT COUNT(" + column + ")," + column + " FROM Literature WHERE " + column + "!='' AND " +
                    column + " NOT NULL";
  SqlParams params;
  sql += " AND " + ScopeCondition(scope, params);
  return Count(sql + " GROUP BY " + column, params, leftOut);
}

DimensionResults AnalyzeCounter::CountRecords(const StatisticsDimension& dimension, const Ids& records,
                                              const LeftOut& leftOut) const {
  // Here an empty list means no records, unlike an empty scope, which means the whole library.
  if (records.empty()) return {};
  const std::string column = dimension.column;
  return Count("SELECT COUNT(" + column + ")," + column + " FROM Literature WHERE ROWID IN " + kIdsOf + " AND " +
                   column + "!='' AND " + column + " NOT NULL GROUP BY " + column,
               {FolIO::IdArray(records)}, leftOut);
}

// Expects rows of (number of records, field text). With 3 records reading "Li;Wang" and 2 reading
// "Li", the rows (3, "Li;Wang") and (2, "Li") add up to Li 5 and Wang 3. SplitParts removes
// repeats within a text, so a record adds at most 1 to a value.
DimensionResults AnalyzeCounter::Count(const std::string& sql, const SqlParams& params,
                                       const LeftOut& leftOut) const {
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> counts;
  sql_.ForEach(sql, params, [&](int columns, const char* const* values, const int* lengths) {
    if (columns < 2 || !values[1]) return 1;
    const int count = ParseCount(values[0]);
    for (const std::string_view part : SplitParts(std::string_view(values[1], static_cast<std::size_t>(lengths[1])))) {
      const auto found = counts.find(part);
      if (found != counts.end())
        found->second += count;
      else
        counts.emplace(std::string(part), count);
    }
    return 1;
  });
  DimensionResults results;
  results.reserve(counts.size());
  // Counting keeps letter case but leaving out ignores it: "Li" and "LI" are separate values, and
  // the entry "li" removes both. The entries must already be lower case to match.
  for (auto& [value, count] : counts)
    if (leftOut.empty() || !leftOut.contains(LowerCase(value))) results.push_back({value, count});
  // The hash map has no defined order; sorting gives callers the same sequence for the same data.
  std::sort(results.begin(), results.end(),
            [](const DimensionResult& a, const DimensionResult& b) { return a.value < b.value; });
  return results;
}

Ids AnalyzeCounter::ScopeRecords(const Ids& scope) const {
  SqlParams params;
  const std::string where = ScopeCondition(scope, params);
  return ReadIds("SELECT LIID FROM Literature WHERE " + where, params);
}

Ids AnalyzeCounter::ValueRecords(const StatisticsDimension& dimension, const Ids& scope,
                                 const std::string& value) const {
  const std::string column = dimension.column;
  std::string sql = "SELECT LIID," + column + " FROM Literature WHERE ";
  SqlParams params;
  sql += ScopeCondition(scope, params) + " AND ";
  // Must follow ScopeCondition, whose placeholder, if it has one, stands before the LIKE.
  params.emplace_back(FolIO::ContainsPattern(value));
  return ExactMatches(sql + column + " LIKE ? ESCAPE '\\'", params, value);
}

Ids AnalyzeCounter::ValueRecordsAmong(const StatisticsDimension& dimension, const Ids& records,
                                      const std::string& value) const {
  if (records.empty()) return {};
  const std::string column = dimension.column;
  return ExactMatches("SELECT ROWID," + column + " FROM Literature WHERE ROWID IN " + kIdsOf + " AND " + column +
                          " LIKE ? ESCAPE '\\'",
                      {FolIO::IdArray(records), Variant(FolIO::ContainsPattern(value))}, value);
}

// LIKE finds every text that contains the value (Lin for Li, LI for Li):
// a record is taken only when one of its parts is the value itself.
Ids AnalyzeCounter::ExactMatches(const std::string& sql, const SqlParams& params, const std::string& value) const {
  Ids ids;
  sql_.ForEach(sql, params, [&](int columns, const char* const* values, const int* lengths) {
    // Expects the id in the first column and the field text in the second; a row where either is
    // null is skipped before its length is used.
    if (columns >= 2 && values[0] && values[1] &&
        HasPart(std::string_view(values[1], static_cast<std::size_t>(lengths[1])), value))
      ids.push_back(ParseCount(values[0]));
    return 1;
  });
  return ids;
}

// Reads the whole table without a scope, as MarkRecords does, so a mark's number and its record
// list agree.
std::array<int, 5> AnalyzeCounter::CountMarks() const {
  std::array<int, 5> counts{};
  sql_.ForEach("SELECT ReadStatus,COUNT(ROWID) FROM Literature WHERE ReadStatus BETWEEN 3 AND 7 GROUP BY ReadStatus",
               {}, [&](int columns, const char* const* values, const int*) {
                 const int status = columns >= 2 ? ParseCount(values[0]) : 0;
                 // Status 5 lands at index 2; a status that no record has returns no row and keeps
                 // its 0.
                 if (status >= 3 && status <= 7) counts[static_cast<std::size_t>(status - 3)] = ParseCount(values[1]);
                 return 1;
               });
  return counts;
}

Ids AnalyzeCounter::MarkRecords(int readStatus) const {
  return ReadIds("SELECT LIID FROM Literature WHERE ReadStatus=?", {Variant(readStatus)});
}

Ids AnalyzeCounter::ClassLabelRecords(std::int32_t clid) const {
  return ReadIds("SELECT LIID FROM ClassLabelNexus WHERE CLID=?", {Variant(clid)});
}

Ids AnalyzeCounter::ReadIds(const std::string& sql, const SqlParams& params) const {
  Ids ids;
  sql_.ForEach(sql, params, [&](int columns, const char* const* values, const int*) {
    if (columns >= 1 && values[0]) ids.push_back(ParseCount(values[0]));
    return 1;
  });
  return ids;
}

// Any failing call throws, so the caller gets the full list or none of it.
std::vector<LabelCount> CountClassLabels(IUserTable* database) {
  if (!database) throw CComError(E_POINTER, "No database is open");
  CComPtr<IUnknownCollection> labels;
  ThrowIfFailed(database->GetClassLabels(&labels), IUserTable::kIID);
  std::int32_t count = 0;
  ThrowIfFailed(labels->get_Count(&count), IUnknownCollection::kIID);
  std::vector<LabelCount> counted;
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    ThrowIfFailed(labels->get_Item(i, &item), IUnknownCollection::kIID);
    const auto label = item.QueryInterface<IClassLabel>();
    if (!label) throw CComError(E_NOINTERFACE, "Not a class label");
    LabelCount entry;
    ThrowIfFailed(label->GetID(&entry.id), IClassLabel::kIID);
    std::int32_t records = 0;
    ThrowIfFailed(database->GetClassLabelRecordCount(entry.id, &records), IUserTable::kIID);
    // Unused labels are skipped before their title is read.
    if (records == 0) continue;
    ThrowIfFailed(label->GetTitle(&entry.title), IClassLabel::kIID);
    entry.count = records;
    counted.push_back(std::move(entry));
  }
  return counted;
}

}  // namespace Analyze
