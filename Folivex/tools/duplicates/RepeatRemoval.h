#pragma once
// What the duplicate result dialog decides, without the dialog: the order
// of the rows, the default marks, the refusals of a manual removal, the
// automatic removal's choice and the removal itself.
//
// A removal is one engine call for all its records, so it happens whole or
// not at all: when it fails, the groups stay as they were. The automatic
// steps (full text, note, picture, then time) decide in memory first, so
// a failure cannot leave some steps done and others not.

#include "Folivex/tools/duplicates/RepeatGroup.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct IUserTable;

// The five rules of the removal (Config.xml, CONFIG/SEARCH_REPEAT).
struct RemovalFlags {
  bool deleteToRecycle = true;
  bool withFullText = false;
  bool withNote = false;
  bool withPicture = false;
  bool latest = true;
};

// What the automatic steps ask of a record.
struct RecordTraits {
  bool fullText = false;
  bool note = false;
  bool picture = false;
};

class CRepeatRemoval {
 public:
  explicit CRepeatRemoval(std::vector<RepeatGroup> groups);

  const std::vector<RepeatGroup>& Groups() const { return groups_; }

  // Each group newest first (by SortTime); records of equal time keep
  // their order, so the list is the same every time it is filled.
  void SortNewestFirst();
  // Groups found after the first ones, each put newest first like them.
  void Append(std::vector<RepeatGroup> groups);

  // The rows of the list: one per record, group after group.
  struct Row {
    int group = 0;
    int index = 0;
  };
  std::vector<Row> Rows() const;
  const RepeatRecord& RecordAt(const Row& row) const;

  // Every record but the first of its group.
  std::vector<bool> DefaultMarks() const;

  enum class Refusal {
    None,
    WholeGroupChecked,  // "删除重复文献时，每组至少保留一篇文献不被删除"
    NothingChecked,     // "请选择要删除的文献"
  };
  // `checked` has one entry per row.
  Refusal CheckManual(const std::vector<bool>& checked) const;
  std::vector<std::int32_t> CheckedIds(const std::vector<bool>& checked) const;

  // The records the automatic removal deletes, in group order. `traits`
  // is asked only when a step that needs it is on.
  std::vector<std::int32_t> PlanAutomatic(const RemovalFlags& flags,
                                          const std::function<RecordTraits(std::int32_t)>& traits) const;

  // Deletes the records from every folder that holds them, into the
  // recycle bin or for good; then takes them out of their groups (a group
  // left with one record goes). Before it goes, each record's folders and
  // class labels pass to the record its group keeps, so no folder loses the
  // paper; all in one transaction. Throws CComError, changing nothing, when
  // the engine refuses. Returns the number deleted.
  int Delete(IUserTable* database, const std::vector<std::int32_t>& ids, bool toRecycleBin);
  // The two halves of Delete, for a window that lets a worker make the
  // engine calls while it keeps drawing the groups: the database work
  // alone, then taking the records out of the groups (the number taken out).
  void DeleteRecords(IUserTable* database, const std::vector<std::int32_t>& ids, bool toRecycleBin) const;
  int Drop(const std::vector<std::int32_t>& ids);

  // What the automatic steps ask, read from the engine: full-text and
  // picture attachments, and a note with text.
  static RecordTraits ReadTraits(IUserTable* database, std::int32_t liid, const RemovalFlags& flags);

 private:
  using TraitMap = std::unordered_map<std::int32_t, RecordTraits>;
  // The steps work on a copy of the groups and call the next step; each
  // returns the number of records it and the later steps chose.
  struct Plan {
    std::vector<RepeatGroup> groups;
    const TraitMap& traits;
    std::vector<std::int32_t> chosen;
  };
  int KeepWithFullText(Plan& plan, const RemovalFlags& flags) const;
  int KeepWithNote(Plan& plan, const RemovalFlags& flags) const;
  int KeepWithPicture(Plan& plan, const RemovalFlags& flags) const;
  int KeepByTime(Plan& plan, const RemovalFlags& flags) const;
  // Within each group that has a record with the property, chooses those
  // without it.
  static int KeepWith(Plan& plan, bool RecordTraits::*property);

  std::vector<RepeatGroup> groups_;
};
