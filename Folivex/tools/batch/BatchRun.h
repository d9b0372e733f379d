#pragma once
// One run of the batch edit or the batch replace: the records of the scope
// are gathered, the record editor is asked about a changed record among
// them, and every record's change is written in one transaction, so a run
// changes all its records or none. At the end the literature list and the
// literature page frame show the records again.
//
// The record open in the editor with unsaved changes is offered for saving
// (WM_CAN_LEAVE_RECORD to window 4) before anything is written; Cancel
// leaves that record out of the run, since the editor would later save its
// older copy over the change.

#include "Folivex/tools/batch/BatchRecords.h"

#include "Platform/ComPtr.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class IRecordEditorState;
struct ILIRecord;
struct IUserTable;

// The dialog's progress area.
class IBatchProgress {
 public:
  virtual void SetProgressText(const std::string& text) = 0;
  // 0 to 100.
  virtual void SetProgress(int percent) = 0;

 protected:
  ~IBatchProgress() = default;
};

// What one record's field becomes: a text for a text field or the note, a
// whole number (of the given automation type) for a number field.
struct BatchChange {
  std::string text;
  std::optional<std::int32_t> number;
  VARTYPE numberType = VT_I4;
};

// The change of one record, or nothing when the record is left alone.
using BatchRecordChange = std::function<std::optional<BatchChange>(ILIRecord& record)>;

// Writes the change into the record and stores it. The note's text goes
// through the record's note (a record without one and an empty text is left
// alone: false); the field's formatted companion, and the note's formatted
// copy, are emptied so that they do not keep the old text.
bool WriteBatchField(ILIRecord& record, const std::string& field, const BatchChange& change);

class CBatchRun {
 public:
  CBatchRun(CComPtr<IUserTable> database, const IBatchRecordList* list, IBatchProgress* progress,
            IRecordEditorState* editor);

  // Gathers the records of the scope ("预处理：") and writes their changes
  // (`phase`, "批量编辑：" or "批量替换："). Returns the number of records
  // gathered. A failure is thrown after everything was rolled back.
  int Run(BatchScope scope, const std::string& field, const std::string& phase, const BatchRecordChange& change);

  // The records written by the last run.
  int Written() const { return written_; }

 private:
  void AskEditor(std::vector<CComPtr<ILIRecord>>& records, std::int32_t editorRecord) const;

  CComPtr<IUserTable> database_;
  const IBatchRecordList* list_;
  IBatchProgress* progress_;
  IRecordEditorState* editor_;
  int written_ = 0;
};
