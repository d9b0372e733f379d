/*
 * Moves attachments between a record's collection fields and the plain rows the list shows.
 * Reading and deleting both walk AdjunctRules::kGroups and fetch each group's field through
 * AdjunctsOfField, while adding writes through the record and saves it. Engine failures leave as
 * exceptions.
 */
#include "Folivex/recordview/attachments/AdjunctRows.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "FolIO/ICollections.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"

namespace {

// The attachments held by one collection field; none when the field holds
// no collection.
std::vector<CComPtr<ILIAdjunct>> AdjunctsOfField(ILIRecord* record, std::int32_t field) {
  Variant value;
  ThrowIfFailed(record->GetField(Variant(field), &value), ILIRecord::kIID);
  std::vector<CComPtr<ILIAdjunct>> adjuncts;
  // An empty or plain value means no attachments, not an error.
  if (value.Type() != VT_UNKNOWN && value.Type() != VT_DISPATCH) return adjuncts;
  CComQIPtr<IUnknownCollection> collection(value.ObjectValue());
  if (!collection) return adjuncts;
  std::int32_t count = 0;
  ThrowIfFailed(collection->get_Count(&count), IUnknownCollection::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    ThrowIfFailed(collection->get_Item(i, &item), IUnknownCollection::kIID);
    // Items that do not offer ILIAdjunct are skipped, so the result can be shorter than the count.
    if (CComQIPtr<ILIAdjunct> adjunct{item}) adjuncts.push_back(adjunct);
  }
  return adjuncts;
}

AdjunctRow RowOf(ILIAdjunct* adjunct, std::int32_t kind) {
  AdjunctRow row;
  row.kind = kind;
  ThrowIfFailed(adjunct->GetId(&row.id), ILIAdjunct::kIID);
  ThrowIfFailed(adjunct->GetTitle(&row.title), ILIAdjunct::kIID);
  ThrowIfFailed(adjunct->GetLink(&row.link), ILIAdjunct::kIID);
  row.groupText = AdjunctRules::GroupText(AdjunctRules::GroupIndexOfKind(kind));
  return row;
}

}  // namespace

// Rows come out group by group in kGroups order, each with the kind of its group; a null record
// gives none.
std::vector<AdjunctRow> ReadAdjunctRows(ILIRecord* record) {
  std::vector<AdjunctRow> rows;
  if (!record) return rows;
  for (const AdjunctRules::Group& group : AdjunctRules::kGroups)
    for (const CComPtr<ILIAdjunct>& adjunct : AdjunctsOfField(record, group.field))
      rows.push_back(RowOf(adjunct, group.kind));
  return rows;
}

std::optional<AdjunctRow> AddAdjunctRow(ILIRecord* record, std::int32_t kind, const std::string& sourcePath,
                                        const std::string& keptCopy) {
  // Unsuitable input is turned away before the engine is called, so nullopt means the record was
  // not changed.
  if (!record || kind == AdjunctRules::kLinkKind || !AdjunctRules::HasFolderSeparator(sourcePath) ||
      AdjunctRules::GroupIndexOfKind(kind) < 0)
    return std::nullopt;
  std::int32_t value = AdjunctRules::KindValueForAdding(kind);
  // Both are needed: a copy passed for a kind without kAdjunctSaveToDB is ignored and the source
  // path is linked.
  const bool kept = !keptCopy.empty() && (value & kAdjunctSaveToDB);
  if (kept) value |= kAdjunctKeptCopy;
  CComPtr<ILIAdjunct> adjunct;
  const HRESULT added = record->AddAdjunct(AdjunctRules::TitleOfPath(sourcePath), Variant(kept ? keptCopy : sourcePath),
                                           {}, value, &adjunct);
  // The record did not take the copy, so the file is removed. An error in doing so is dropped, to
  // let the engine's own failure be the one thrown.
  if (FAILED(added) && kept) {
    std::error_code ignored;
    std::filesystem::remove(keptCopy, ignored);
  }
  ThrowIfFailed(added, ILIRecord::kIID);
  if (!adjunct) ThrowIfFailed(E_POINTER, ILIRecord::kIID);
  AdjunctRow row = RowOf(adjunct, kind);
  ThrowIfFailed(record->Save(), ILIRecord::kIID);
  return row;
}

int DeleteAdjunctRows(ILIRecord* record, const std::vector<std::int32_t>& ids) {
  int deleted = 0;
  if (!record) return deleted;
  for (const AdjunctRules::Group& group : AdjunctRules::kGroups) {
    // AdjunctsOfField has already gathered the items into a vector, so deleting one cannot shift
    // those still to be visited.
    for (const CComPtr<ILIAdjunct>& adjunct : AdjunctsOfField(record, group.field)) {
      std::int32_t id = 0;
      ThrowIfFailed(adjunct->GetId(&id), ILIAdjunct::kIID);
      // Ids that match nothing are passed over, and one listed twice still deletes its attachment
      // once, so the returned count can be below ids.size().
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
      ThrowIfFailed(adjunct->Delete(), ILIAdjunct::kIID);
      ++deleted;
    }
  }
  return deleted;
}
