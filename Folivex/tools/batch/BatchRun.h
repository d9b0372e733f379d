#pragma once
// One run of the batch edit or the batch replace: the ids of the scope's
// records are gathered and the record editor is asked about a changed record
// among them (Prepare, on the user-interface thread); then each record is
// loaded, changed and stored in turn inside one transaction (Write, on a
// worker), so a run changes all its records or none, a cancelled one none,
// and holds one record at a time. At the end the literature list and the
// literature page frame show the records again (Finish).
//
// The record open in the editor with unsaved changes is offered for saving
// (WM_CAN_LEAVE_RECORD to window 4) before anything is written; Cancel
// leaves that record out of the run, since the editor would later save its
// older copy over the change.

#include "Folivex/tools/batch/BatchRecords.h"

#include "Platform/ComPtr.h"
#include "Platform/Variant.h"

#include <atomic>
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

// What the dialog says when a run went through: `what` ("批量编辑" or
// "批量替换") and how many records it changed.
std::string BatchDoneText(const std::string& what, int written);

// Thrown by a run that was cancelled, after everything was rolled back.
struct BatchCancelled {};

class CBatchRun {
 public:
  CBatchRun(CComPtr<IUserTable> database, const IBatchRecordList* list, IBatchProgress* progress,
            IRecordEditorState* editor);

  // Gathers the ids of the scope's records ("预处理：") and asks the editor
  // about its record among them. Returns the number of records gathered.
  // User-interface thread.
  int Prepare(BatchScope scope);
  // Writes the changes of the prepared records (`phase`, "批量编辑：" or
  // "批量替换："). A failure is thrown after everything was rolled back;
  // `cancel` set makes it stop before the next record, roll back and throw
  // BatchCancelled. Touches no window: any thread.
  void Write(const std::string& field, const std::string& phase, const BatchRecordChange& change,
             const std::atomic<bool>* cancel = nullptr);
  // Shows the records again when any was gathered. User-interface thread.
  void Finish() const;
  // Prepare, Write and Finish in turn; the number of records gathered.
  int Run(BatchScope scope, const std::string& field, const std::string& phase, const BatchRecordChange& change);

  // The records written by the last run.
  int Written() const { return written_; }

 private:
  void AskEditor(std::int32_t editorRecord);

  CComPtr<IUserTable> database_;
  const IBatchRecordList* list_;
  IBatchProgress* progress_;
  IRecordEditorState* editor_;
  BatchRecordIds records_;
  int gathered_ = 0;
  int written_ = 0;
};
