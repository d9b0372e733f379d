/*
 * Keeps the groups of a duplicate search and works out which records to remove from them. The
 * groups are flattened into rows, and the marks passed in and out are matched to those rows by
 * position. Ids come either from the user's marks, through CheckManual and CheckedIds, or from
 * PlanAutomatic, which narrows a copy of the groups rule by rule. Delete then changes the database
 * first and the groups afterwards. Groups given to the constructor stay in their order until
 * SortNewestFirst is called, whereas Append sorts what it adds.
 */
#include "Folivex/tools/duplicates/RepeatRemoval.h"

#include "FolIO/FolderTree.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "Platform/ComError.h"

#include <algorithm>
#include <set>

CRepeatRemoval::CRepeatRemoval(std::vector<RepeatGroup> groups) : groups_(std::move(groups)) {}

namespace {

// The sort is stable, so records with equal times keep the order they came in. KeepByTime relies
// on this when it breaks ties.
void SortGroupNewestFirst(RepeatGroup& group) {
  std::stable_sort(group.begin(), group.end(),
                   [](const RepeatRecord& a, const RepeatRecord& b) { return a.SortTime > b.SortTime; });
}

}  // namespace

void CRepeatRemoval::SortNewestFirst() {
  for (RepeatGroup& group : groups_) SortGroupNewestFirst(group);
}

// New groups go to the end, so the row numbers of the existing ones stay valid.
void CRepeatRemoval::Append(std::vector<RepeatGroup> groups) {
  for (RepeatGroup& group : groups) {
    SortGroupNewestFirst(group);
    groups_.push_back(std::move(group));
  }
}

// Group by group in stored order. The position in this list is the index into the mark vectors, so
// rows and marks must be built again once the groups change.
std::vector<CRepeatRemoval::Row> CRepeatRemoval::Rows() const {
  std::vector<Row> rows;
  for (std::size_t g = 0; g < groups_.size(); ++g)
    for (std::size_t i = 0; i < groups_[g].size(); ++i) rows.push_back({static_cast<int>(g), static_cast<int>(i)});
  return rows;
}

// A row outside the groups throws std::out_of_range. The reference holds only as long as the
// groups are not changed.
const RepeatRecord& CRepeatRemoval::RecordAt(const Row& row) const {
  return groups_.at(static_cast<std::size_t>(row.group)).at(static_cast<std::size_t>(row.index));
}

// Marks everything but the first record of each group, which is the newest once the groups are
// sorted. Groups of two and three records give no, yes, no, yes, yes.
std::vector<bool> CRepeatRemoval::DefaultMarks() const {
  std::vector<bool> marks;
  for (const Row& row : Rows()) marks.push_back(row.index != 0);
  return marks;
}

// Refuses a choice that would remove every record of a group, and this comes before the complaint
// that nothing is checked. The counter r runs on across groups in the order of Rows(), and rows
// beyond the end of the marks count as unchecked.
CRepeatRemoval::Refusal CRepeatRemoval::CheckManual(const std::vector<bool>& checked) const {
  const std::vector<Row> rows = Rows();
  bool any = false;
  std::size_t r = 0;
  for (const RepeatGroup& group : groups_) {
    // Starts false for an empty group, which would otherwise pass as wholly checked.
    bool all = !group.empty();
    for (std::size_t i = 0; i < group.size(); ++i, ++r) {
      const bool mark = r < checked.size() && checked[r];
      all = all && mark;
      any = any || mark;
    }
    if (all) return Refusal::WholeGroupChecked;
  }
  return any ? Refusal::None : Refusal::NothingChecked;
}

std::vector<std::int32_t> CRepeatRemoval::CheckedIds(const std::vector<bool>& checked) const {
  std::vector<std::int32_t> ids;
  const std::vector<Row> rows = Rows();
  for (std::size_t r = 0; r < rows.size() && r < checked.size(); ++r)
    if (checked[r]) ids.push_back(RecordAt(rows[r]).LIID);
  return ids;
}

// Plans without touching the database or the stored groups. Traits are asked for only if a rule
// needs them, since the time rule works on the records alone.
std::vector<std::int32_t> CRepeatRemoval::PlanAutomatic(
    const RemovalFlags& flags, const std::function<RecordTraits(std::int32_t)>& traits) const {
  TraitMap known;
  if (flags.withFullText || flags.withNote || flags.withPicture)
    for (const RepeatGroup& group : groups_)
      for (const RepeatRecord& record : group) known.emplace(record.LIID, traits(record.LIID));
  Plan plan{groups_, known, {}};
  // Starts the chain: full text, note, picture, then time. Each step runs its own rule if its flag
  // is set and calls the next one, so the time rule always comes last.
  KeepWithFullText(plan, flags);
  return plan.chosen;
}

// Within a group where some records have the property, those without it are chosen for removal. If
// A has a full text and B and C have none, B and C are chosen and A stays. If all have it, nothing
// is chosen and a later rule decides.
int CRepeatRemoval::KeepWith(Plan& plan, bool RecordTraits::*property) {
  const auto has = [&](const RepeatRecord& record) {
    const auto it = plan.traits.find(record.LIID);
    return it != plan.traits.end() && it->second.*property;
  };
  int count = 0;
  for (RepeatGroup& group : plan.groups) {
    // A group where no record has the property is left alone; without this check every record in
    // it would be chosen.
    if (std::none_of(group.begin(), group.end(), has)) continue;
    for (auto it = group.begin(); it != group.end();) {
      if (has(*it)) {
        ++it;
        continue;
      }
      // The id is taken before the erase, which invalidates the iterator; erase then returns the
      // next record.
      plan.chosen.push_back(it->LIID);
      it = group.erase(it);
      ++count;
    }
  }
  return count;
}

int CRepeatRemoval::KeepWithFullText(Plan& plan, const RemovalFlags& flags) const {
  // Runs as a statement of its own so that the groups are already narrowed when the next rule
  // looks at them.
  const int own = flags.withFullText ? KeepWith(plan, &RecordTraits::fullText) : 0;
  return own + KeepWithNote(plan, flags);
}

int CRepeatRemoval::KeepWithNote(Plan& plan, const RemovalFlags& flags) const {
  const int own = flags.withNote ? KeepWith(plan, &RecordTraits::note) : 0;
  return own + KeepWithPicture(plan, flags);
}

int CRepeatRemoval::KeepWithPicture(Plan& plan, const RemovalFlags& flags) const {
  const int own = flags.withPicture ? KeepWith(plan, &RecordTraits::picture) : 0;
  return own + KeepByTime(plan, flags);
}

// Leaves one record in each group that is not empty. With times 9, 9 and 5 in sorted order, the
// latest rule keeps the first 9 and the other rule keeps the 5.
int CRepeatRemoval::KeepByTime(Plan& plan, const RemovalFlags& flags) const {
  int count = 0;
  for (RepeatGroup& group : plan.groups) {
    if (group.empty()) continue;
    const auto kept = flags.latest
                          ? std::max_element(group.begin(), group.end(),
                                             [](const RepeatRecord& a, const RepeatRecord& b) {
                                               return a.SortTime < b.SortTime;
                                             })
                          : std::min_element(group.begin(), group.end(),
                                             [](const RepeatRecord& a, const RepeatRecord& b) {
                                               return a.SortTime < b.SortTime;
                                             });
    // max_element and min_element give the first of equal times: the one
    // that comes first in the group after the newest-first sort.
    const std::int32_t keep = kept->LIID;
    for (const RepeatRecord& record : group) {
      if (record.LIID == keep) continue;
      plan.chosen.push_back(record.LIID);
      ++count;
    }
    // Compares with the copied id and not through the iterator, because erase_if moves the records
    // about while it runs.
    std::erase_if(group, [&](const RepeatRecord& record) { return record.LIID != keep; });
  }
  return count;
}

// The database comes first: if it throws, the groups are not touched and still show the records.
int CRepeatRemoval::Delete(IUserTable* database, const std::vector<std::int32_t>& ids, bool toRecycleBin) {
  DeleteRecords(database, ids, toRecycleBin);
  return Drop(ids);
}

// Before the records go, their folders and class labels are handed to a record of the same group
// that stays, so removing a duplicate does not take the survivor out of a folder. Copies and
// deletion share one transaction.
void CRepeatRemoval::DeleteRecords(IUserTable* database, const std::vector<std::int32_t>& ids,
                                   bool toRecycleBin) const {
  if (ids.empty()) return;
  if (!database) throw CComError(E_POINTER, "No database is open");
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
  const SqlConnection sql(connection.Get());
  SqlTransaction transaction(sql);
  const std::set<std::int32_t> gone(ids.begin(), ids.end());
  for (const RepeatGroup& group : groups_) {
    // The heir is the first record of the group that is not being removed. With records 7, 8 and 9
    // and only 8 to go, 7 takes over its links.
    const auto kept = std::find_if(group.begin(), group.end(),
                                   [&](const RepeatRecord& record) { return !gone.contains(record.LIID); });
    // The whole group goes, so there is no record to take over the links.
    if (kept == group.end()) continue;
    for (const RepeatRecord& record : group) {
      if (!gone.contains(record.LIID)) continue;
      // Bound by position to the three question marks: the new owner, the record copied from, and
      // the new owner again for the check of what it already has. Both statements share this
      // order.
      const SqlParams pair{Variant(kept->LIID), Variant(record.LIID), Variant(kept->LIID)};
      // Folders in the recycle bin are not passed on, and folders the kept record is already in
      // are left out so that it is not linked twice.
      sql.Execute("INSERT INTO FolderNexus(FOID,LIID) SELECT DISTINCT FOID,? FROM FolderNexus WHERE LIID=? AND FOID "
                  "NOT IN(" + FolIO::RecycleBinTreeSql() + ") AND FOID NOT IN(SELECT FOID FROM FolderNexus WHERE LIID=?)",
                  pair);
      sql.Execute("INSERT INTO ClassLabelNexus(CLID,LIID) SELECT DISTINCT CLID,? FROM ClassLabelNexus WHERE LIID=? AND "
                  "CLID NOT IN(SELECT CLID FROM ClassLabelNexus WHERE LIID=?)",
                  pair);
    }
  }
  // From every folder at once: into the bin through the root, which shows
  // every record; for good through no folder at all.
  const HRESULT hr =
      toRecycleBin ? database->DeleteRecords(FolIO::JoinIds(ids), kRootFolder, kDeleteToRecycleBin)
                   : database->DeleteRecords(FolIO::JoinIds(ids), 0, kDeleteForGood);
  // A failed deletion throws here, so the commit below is not reached.
  ThrowIfFailed(hr, IUserTable::kIID);
  transaction.Commit();
}

// Brings the groups into line with the deletion. Rows shift or vanish here, so marks made earlier
// no longer fit.
int CRepeatRemoval::Drop(const std::vector<std::int32_t>& ids) {
  const std::set<std::int32_t> gone(ids.begin(), ids.end());
  for (RepeatGroup& group : groups_)
    std::erase_if(group, [&](const RepeatRecord& record) { return gone.contains(record.LIID); });
  // A record left alone is a duplicate of nothing.
  std::erase_if(groups_, [](const RepeatGroup& group) { return group.size() < 2; });
  // Counts distinct ids, so an id given twice counts once, and an id found in no group still
  // counts.
  return static_cast<int>(gone.size());
}

// Reads just what the flags ask for; the other traits keep their defaults. A record that no longer
// exists gives default traits and not an error.
RecordTraits CRepeatRemoval::ReadTraits(IUserTable* database, std::int32_t liid, const RemovalFlags& flags) {
  RecordTraits traits;
  CComPtr<ILIRecord> record;
  ThrowIfFailed(database->GetRecord(liid, nullptr, &record), IUserTable::kIID);
  if (!record) return traits;
  // One call counts both kinds of attachment, so either flag fills in both traits.
  if (flags.withFullText || flags.withPicture) {
    AdjunctCounts counts;
    ThrowIfFailed(record->CountAdjuncts(&counts), ILIRecord::kIID);
    traits.fullText = counts.fullText > 0;
    traits.picture = counts.picture > 0;
  }
  if (flags.withNote) {
    CComPtr<ILINote> note;
    ThrowIfFailed(record->GetNote(&note), ILIRecord::kIID);
    std::string text;
    if (note) ThrowIfFailed(note->GetContent(&text), ILINote::kIID);
    // A note with empty content counts as no note.
    traits.note = !text.empty();
  }
  return traits;
}
