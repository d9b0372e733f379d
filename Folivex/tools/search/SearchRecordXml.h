#pragma once
// The history record of a local search (element `RECORD`), its readable
// summary, and the moves between it and the dialog's values.
//
//   CSearchRecordDocument holder;
//   WriteSearchRecordXml(holder, record, treeNode);
//   entry.ItemNode().AppendChild(holder.Record());
//
// Terms are stored as the user typed them, so a recalled search finds what
// the first one found.

#include <cstdint>
#include <string>
#include <vector>

#include "FolIO/IUserTable.h"
#include "Folivex/tools/search/LocalSearchTypes.h"
#include "SRC/DomDocument.h"

// One DOM document holding an empty `RECORD`.
class CSearchRecordDocument {
 public:
  CSearchRecordDocument();
  CDomNode Record() const { return document_.GetRoot(); }

 private:
  CDomDocument document_;
};

void WriteSearchRecordXml(const CSearchRecordDocument& document, const tagSearchRecord& record, const CDomNode& node);
// Reads the `RECORD` child of a history entry's node; `readMarks` are the
// five reading-mark names an old numeric READSTATUS 3 to 7 stands for.
void ReadSearchRecordXml(const CDomNode& entry, tagSearchRecord& record, const std::vector<std::string>& readMarks);

// The scope texts of a record.
const char* ScopeText(int scope);

// The last-search record of a finished search: the count, the years (0 when
// off), every flag, the date range, the checked lists and, for the selected
// folders, those that still exist with their current paths. `rows` are the
// search's conditions; `now` the moment (OLE date).
tagSearchRecord MakeSearchRecord(const LocalSearchValues& values, const std::vector<tagSearchCondition>& rows,
                                 int count, int firstYear, int lastYear, IUserTable* database, double now);

// The summary the history list shows as the strategy.
std::string SearchSummary(const tagSearchRecord& record, const std::string& expression);

// Writes the record's conditions into the grid: for each with a term, rows
// "与", "所有字段", "模糊" are added until its row exists, which takes its four
// texts; conditions without a term leave their row alone.
void FillConditionRows(const std::vector<tagSearchCondition>& rows, std::vector<SearchGridRow>& grid);

// Puts a record into the values (dates, years, flags, rows, scope and
// folders, checked lists). Folders are looked up again: the stored paths of
// those that are gone are returned for the user's notice, the others listed
// with their current paths. Off years and dates show `now`.
std::vector<std::string> ApplySearchRecord(const tagSearchRecord& record, LocalSearchValues& values,
                                           IUserTable* database, double now);
