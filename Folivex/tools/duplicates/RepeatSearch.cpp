/*
 * Finds groups of records that hold the same values in the compared columns. The constructor
 * checks the column names, ScopeFolderIds turns chosen folders into an id list, Statement builds
 * one SQL query from both, and Run reads its rows and cuts them into groups. Query and cut depend
 * on each other: the query sorts by the key, so the members of a group arrive one after another,
 * and SameKey tells where a group ends. The folding mode is fixed at construction and serves the
 * SQL key and SameKey alike.
 */
#include "Folivex/tools/duplicates/RepeatSearch.h"

#include "FolIO/FolderTree.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "FolIO/LiteratureFields.h"
#include "FolIO/SqlFunctions.h"
#include "Platform/ComError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <strings.h>

namespace {

// Fields whose values are files, notes, folders or labels: nothing a
// duplicate can be told by.
constexpr std::array<const char*, 9> kSkippedFields = {"ExFullFile", "ExUrl",       "ExCorrelatedFile",
                                                       "NOID",       "ExImage",     "DBName",
                                                       "DBProvider", "ExAllFolder", "ClassLabel"};

// Letter case does not count, so a template that writes "noid" is still kept from offering NOID.
bool IsSkippedField(const std::string& name) {
  return std::any_of(kSkippedFields.begin(), kSkippedFields.end(),
                     [&](const char* skipped) { return strcasecmp(skipped, name.c_str()) == 0; });
}

// Dates count as numbers, so in SameKey a date can equal a number of the same value but never a
// text.
bool IsNumber(VARTYPE type) {
  return type == VT_I1 || type == VT_I2 || type == VT_I4 || type == VT_I8 || type == VT_INT || type == VT_UI1 ||
         type == VT_UI2 || type == VT_UI4 || type == VT_UI8 || type == VT_UINT || type == VT_R4 ||
         type == VT_R8 || type == VT_DATE;
}

bool IsInteger(VARTYPE type) { return IsNumber(type) && type != VT_R4 && type != VT_R8 && type != VT_DATE; }

long double NumberOf(const Variant& value) {
  if (!IsInteger(value.Type())) return value.DoubleValue();
  const VARTYPE type = value.Type();
  if (type == VT_UI1 || type == VT_UI2 || type == VT_UI4 || type == VT_UI8 || type == VT_UINT)
    return static_cast<long double>(value.UIntValue());
  return static_cast<long double>(value.IntValue());
}

// SQL's equality of two numbers: integers exactly, else by value.
bool SameNumber(const Variant& a, const Variant& b) {
  // Comparing as integers keeps large neighbouring values apart that a floating type could round
  // to one. An integer against a real goes by value, so 5 equals 5.0.
  if (IsInteger(a.Type()) && IsInteger(b.Type()) && a.ToInt64() && b.ToInt64()) return *a.ToInt64() == *b.ToInt64();
  return NumberOf(a) == NumberOf(b);
}

std::string ReplaceAll(std::string text, std::string_view mark, const std::string& with) {
  // The search goes on behind the text just put in, so a replacement that contains the mark is not
  // expanded again and the loop comes to an end.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
    text.replace(at, mark.size(), with);
  return text;
}

// The folder with every folder below it.
std::set<std::int32_t> FolderTree(ILIFolder* folder) {
  // The folder must not be null. A failing call throws, so a caller never gets half a tree.
  std::set<std::int32_t> ids;
  std::int32_t id = 0;
  ThrowIfFailed(folder->GetId(&id));
  ids.insert(id);
  std::string below;
  ThrowIfFailed(folder->GetSubFolderIds(&below));
  for (const std::int32_t child : FolIO::ParseIdList(below)) ids.insert(child);
  return ids;
}

// The column's own spelling when the name is a column that holds values.
std::optional<std::string_view> StoredColumn(const std::string& name) {
  const auto field = FolIO::FindField(name);
  if (!field || (field->storage != FolIO::FieldStorage::Integer && field->storage != FolIO::FieldStorage::Date &&
                 field->storage != FolIO::FieldStorage::Text))
    return std::nullopt;
  return field->column;
}

}  // namespace

CRepeatSearch::CRepeatSearch(const std::vector<std::string>& columns, bool ignoreSymbols, bool ignoreCase)
    : foldMode_((ignoreSymbols ? FolIO::kFoldSymbols : 0) | (ignoreCase ? FolIO::kFoldCase : 0)) {
  for (const std::string& name : columns) {
    const auto column = StoredColumn(name);
    if (!column) throw CComError(E_INVALIDARG, "No literature column: " + name);
    // The schema's spelling is kept, not the caller's text, so only known column names reach the
    // SQL.
    columns_.emplace_back(*column);
  }
}

std::string CRepeatSearch::Key(const std::string& column) const {
  // With symbols and case both ignored, Title becomes RemoveBlank(Title,3); with neither, it stays
  // Title.
  return foldMode_ == 0 ? column : "RemoveBlank(" + column + "," + std::to_string(foldMode_) + ")";
}

std::string CRepeatSearch::KeyList() const {
  std::string list;
  for (const std::string& column : columns_) list += (list.empty() ? "" : ",") + Key(column);
  return list;
}

// The innermost query counts the records of each key in the scope, and those with CC=1 have no
// partner. The outer query takes the scope's other records. It must repeat %FILLED%: records with
// an empty field are not counted inside, so NOT IN alone would let them through. ORDER BY the key
// puts each group's rows next to each other, which Run relies on.
std::string CRepeatSearch::Statement(const std::string& folderIds) const {
  // The texts keep the engine's own spelling and spacing; only the key, the
  // scope and the test of a filled key are put in.
  static constexpr std::string_view kStatement =
      "SELECT LIID,Title,ModifyTime,CreateTime,%KEY%%SHOWN% FROM Literature WHERE LIID IN(SELECT LIID FROM FolderNexus "
      "WHERE %SCOPE% AND LIID IN(SELECT LIID FROM Literature WHERE LIID NOT IN(SELECT LIID FROM (SELECT "
      "LIID, COUNT(*) AS CC FROM Literature WHERE LIID IN(SELECT LIID FROM FolderNexus WHERE %SCOPE%) AND %FILLED% "
      "GROUP BY %KEY% ) AS AA WHERE CC=1 ) )) AND %FILLED% ORDER BY %KEY%";
  // Without a column the key list would be empty and FilledKey would return a lone bracket.
  if (columns_.empty()) throw CComError(E_INVALIDARG, "No field to compare");
  // Only digits and commas: the list was normalised by the caller. The
  // whole library leaves out the recycle bin with the folders deleted into
  // it.
  const std::string scope = folderIds.empty() ? "FOID NOT IN( " + FolIO::RecycleBinTreeSql() + " )"
                                              : "FOID IN( " + NormalizeIdList(folderIds) + " )";
  // Folded keys are no text to show: the stored values come after them.
  std::string shown;
  // Each name brings its own leading comma, because %SHOWN% follows %KEY% directly. With two
  // folded columns the keys are result columns 4 and 5 and the stored values 6 and 7; Run reads
  // them by these positions.
  if (foldMode_ != 0)
    for (const std::string& column : columns_) shown += "," + column;
  return ReplaceAll(ReplaceAll(ReplaceAll(ReplaceAll(std::string(kStatement), "%SCOPE%", scope), "%FILLED%",
                                          FilledKey()),
                               "%KEY%", KeyList()),
                    "%SHOWN%", shown);
}

std::string CRepeatSearch::FilledKey() const {
  // A record that holds nothing (once folded; NULL and '' alike) in any
  // compared field is a duplicate of nothing: with 期刊名称 and 出版年
  // compared, every record without a journal would otherwise group with
  // every other of its year, books among them.
  std::string filled;
  // For Title and Author, unfolded, this gives (COALESCE(Title,'')<>'' AND
  // COALESCE(Author,'')<>''). The closing bracket is added after the loop.
  for (const std::string& column : columns_)
    filled += (filled.empty() ? "(" : " AND ") + ("COALESCE(" + Key(column) + ",'')<>''");
  return filled + ")";
}

std::string CRepeatSearch::Fold(const Variant& value) const {
  if (value.Type() != VT_BSTR) return {};
  return FolIO::RemoveBlank(value.StringValue(), foldMode_);
}

// Compares position by position, so both rows must list the columns in the same order. Pairs of
// types that no branch accepts count as different.
bool CRepeatSearch::SameKey(const std::vector<Variant>& reference, const std::vector<Variant>& values) const {
  if (reference.size() != values.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Variant& a = reference[i];
    const Variant& b = values[i];
    // Null and empty variants are one and the same here: two of them match, one against a value
    // does not.
    if (a.IsNull() || b.IsNull() || a.IsEmpty() || b.IsEmpty()) {
      if ((a.IsNull() || a.IsEmpty()) != (b.IsNull() || b.IsEmpty())) return false;
      continue;
    }
    if (IsNumber(a.Type()) || IsNumber(b.Type())) {
      if (!IsNumber(a.Type()) || !IsNumber(b.Type()) || !SameNumber(a, b)) return false;
      continue;
    }
    if (a.Type() == VT_BSTR && b.Type() == VT_BSTR) {
      // The statement's keys come folded already; folding both sides here lets unfolded values be
      // compared by the same rule.
      if (foldMode_ == 0 ? a.StringValue() != b.StringValue() : Fold(a) != Fold(b)) return false;
      continue;
    }
    if (a.Type() == (VT_ARRAY | VT_UI1) && b.Type() == (VT_ARRAY | VT_UI1)) {
      if (a.Bytes() != b.Bytes()) return false;
      continue;
    }
    return false;
  }
  return true;
}

std::vector<RepeatGroup> CRepeatSearch::Run(const SqlConnection& database, const std::string& folderIds) const {
  std::vector<RepeatGroup> groups;
  // When the reading throws, the groups collected so far are lost with the exception; the overload
  // with a callback has handed them over by then.
  Run(database, folderIds, [&](RepeatGroup&& group) { groups.push_back(std::move(group)); });
  return groups;
}

// Holds one group at a time and compares each row with that group's first. If the engine fails
// midway, the groups already given to `take` stay delivered and the unfinished one is dropped.
void CRepeatSearch::Run(const SqlConnection& database, const std::string& folderIds,
                        const std::function<void(RepeatGroup&&)>& take) const {
  const std::string statement = Statement(folderIds);
  CComPtr<ISqlRecordset> rows = database.Query(statement);
  const auto check = [](HRESULT hr) { ThrowIfFailed(hr, ISqlRecordset::kIID); };
  RepeatGroup group;
  VARIANT_BOOL eof = VARIANT_FALSE;
  for (check(rows->IsEOF(&eof)); eof == VARIANT_FALSE; check(rows->IsEOF(&eof))) {
    Variant value;
    RepeatRecord record;
    check(rows->GetValue(Variant(0), &value));
    record.LIID = value.ToInt32().value_or(0);
    check(rows->GetValue(Variant(1), &value));
    if (value.Type() == VT_BSTR) record.Title = value.StringValue();
    check(rows->GetValue(Variant(2), &value));
    const double modified = value.Type() == VT_DATE ? value.DoubleValue() : 0;
    check(rows->GetValue(Variant(3), &value));
    record.CreateTime = value.Type() == VT_DATE ? value.DoubleValue() : 0;
    // A record without a modification date sorts by its creation date; without either, SortTime is
    // 0.
    record.SortTime = modified != 0 ? modified : record.CreateTime;
    record.Values.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i)
      check(rows->GetValue(Variant(static_cast<std::int32_t>(i + 4)), &record.Values[i]));
    // Unfolded keys are the stored values themselves, and the statement then has no further
    // columns to read.
    if (foldMode_ == 0) {
      record.Shown = record.Values;
    } else {
      record.Shown.resize(columns_.size());
      for (std::size_t i = 0; i < columns_.size(); ++i)
        check(rows->GetValue(Variant(static_cast<std::int32_t>(i + 4 + columns_.size())), &record.Shown[i]));
    }
    if (!group.empty() && !SameKey(group.front().Values, record.Values)) {
      take(std::move(group));
      // A moved-from vector has no promised content, so it is cleared before the next group starts
      // in it.
      group.clear();
    }
    group.push_back(std::move(record));
    check(rows->MoveNext());
  }
  // No later row closes the last group, so it is handed over here; with no rows at all nothing is.
  if (!group.empty()) take(std::move(group));
}

// The order is that of texts: "9,10,9" gives "10,9". Empty segments are skipped, so ",12," gives
// "12" and an empty text stays empty.
std::string CRepeatSearch::NormalizeIdList(std::string_view text) {
  std::set<std::string> segments;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view segment = text.substr(start, end - start);
    if (!segment.empty()) {
      // Ten digits are as many as the largest 32-bit id, 2147483647, has. Signs and blanks are
      // refused too.
      if (segment.size() > 10 || !std::all_of(segment.begin(), segment.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw CComError(E_INVALIDARG, "Not a folder id: " + std::string(segment));
      segments.emplace(segment);
    }
    start = end + 1;
  }
  std::string joined;
  for (const std::string& segment : segments) joined += segment + ",";
  while (!joined.empty() && joined.back() == ',') joined.pop_back();
  return joined;
}

void CRepeatSearch::RemoveSymbols(std::string& text) { text = FolIO::RemoveBlank(text, FolIO::kFoldSymbols); }

// Uses the same column test as the constructor, so each field offered here is one a search
// accepts. Without a template the list is empty.
std::vector<RepeatField> CRepeatSearch::ComparableFields(ITemplate* general) {
  std::vector<RepeatField> fields;
  if (!general) return fields;
  std::int32_t count = 0;
  ThrowIfFailed(general->GetFieldCount(&count));
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplateField> field;
    ThrowIfFailed(general->GetField(Variant(i), &field));
    RepeatField entry;
    ThrowIfFailed(field->GetName(&entry.name));
    // A template read from a file may name what is no column: it is not
    // offered.
    if (IsSkippedField(entry.name) || !StoredColumn(entry.name)) continue;
    ThrowIfFailed(field->GetCaption(&entry.caption));
    fields.push_back(std::move(entry));
  }
  return fields;
}

std::optional<std::string> CRepeatSearch::ScopeFolderIds(IUserTable* database,
                                                         const std::vector<std::int32_t>& folders) {
  if (folders.empty()) return std::string();
  if (!database) throw CComError(E_POINTER, "No database is open");
  CComPtr<ILIFolder> bin;
  ThrowIfFailed(database->GetFolder(kRecycleBinFolder, &bin));
  // The tree includes the bin's own id. Without a bin the set is empty and nothing is filtered
  // out.
  const std::set<std::int32_t> binTree = bin ? FolderTree(bin.Get()) : std::set<std::int32_t>{};
  std::set<std::int32_t> scope;
  for (const std::int32_t id : folders) {
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(database->GetFolder(id, &folder));
    if (!folder) continue;
    // Say folder 1 holds 5 and the bin 3, which holds 8. Choosing 1 gives 1 and 5; choosing 8
    // gives 8, because a folder chosen inside the bin brings its whole tree.
    const bool chosenInBin = binTree.contains(id);
    for (const std::int32_t member : FolderTree(folder.Get()))
      if (member == id || chosenInBin || !binTree.contains(member)) scope.insert(member);
  }
  // An empty text would mean the whole library to Statement, so a scope with no folder left needs
  // an answer of its own.
  if (scope.empty()) return std::nullopt;
  std::string ids;
  for (const std::int32_t id : scope) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  // The set is in number order; normalising puts the ids in the text order Statement uses.
  return NormalizeIdList(ids);
}
