#include "Folivex/tools/batch/BatchRun.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/IRecordEditorState.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/tools/batch/BatchFields.h"
#include "Platform/ComError.h"

#include <algorithm>

bool WriteBatchField(ILIRecord& record, const std::string& field, const BatchChange& change) {
  if (field == kNoteFieldName) {
    CComPtr<ILINote> note;
    ThrowIfFailed(record.GetNote(&note), ILIRecord::kIID);
    if (!note) {
      if (change.text.empty()) return false;
      ThrowIfFailed(record.GetRecordNote(&note), ILIRecord::kIID);
      if (!note) ThrowIfFailed(E_POINTER, "no note object");
    }
    ThrowIfFailed(note->SetContent(change.text), ILINote::kIID);
    std::string formatted;
    ThrowIfFailed(note->GetFmtContent(&formatted), ILINote::kIID);
    if (!formatted.empty()) ThrowIfFailed(note->SetFmtContent(""), ILINote::kIID);
  } else {
    const Variant key = BatchFieldKey(field);
    if (change.number)
      ThrowIfFailed(record.PutField(key, Variant::Integer(change.numberType, *change.number)), ILIRecord::kIID);
    else
      ThrowIfFailed(record.PutField(key, Variant(change.text)), ILIRecord::kIID);
    const int id = GetFieldIdByName(field);
    if (const int companion = id >= 0 ? GetFmtFieldId(id) : 0)
      ThrowIfFailed(record.PutField(Variant(static_cast<std::uint32_t>(companion)), Variant("")), ILIRecord::kIID);
  }
  ThrowIfFailed(record.Save(), ILIRecord::kIID);
  return true;
}

std::string BatchDoneText(const std::string& what, int written) {
  if (written == 0) return what + "完成，没有文献需要更改。";
  return what + "完成，共更改了" + std::to_string(written) + "条文献。";
}

CBatchRun::CBatchRun(CComPtr<IUserTable> database, const IBatchRecordList* list, IBatchProgress* progress,
                     IRecordEditorState* editor)
    : database_(std::move(database)), list_(list), progress_(progress), editor_(editor) {}

void CBatchRun::AskEditor(std::int32_t editorRecord) {
  const HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView);
  if (!editor) return;
  auto& ids = records_.ids;
  const auto open = std::find(ids.begin(), ids.end(), editorRecord);
  if (open == ids.end()) return;
  // Saved or dropped in the editor, the stored row is what the run loads;
  // kept, the record is left out, since the editor would later save its
  // older copy over the change.
  if (SendMessage(editor, WM_CAN_LEAVE_RECORD, 0, 0) == 0) ids.erase(open);
}

int CBatchRun::Prepare(BatchScope scope) {
  if (!database_) ThrowIfFailed(E_POINTER, "no database is open");
  written_ = 0;
  const std::int32_t editorRecord = editor_ && editor_->IsModified() ? editor_->GetCurrentRecordId() : 0;
  progress_->SetProgressText("预处理：");
  records_ = CollectBatchRecords(*database_, scope, list_, [this](int i, int n) { progress_->SetProgress(i * 100 / n); });
  gathered_ = static_cast<int>(records_.ids.size());
  if (editorRecord != 0) AskEditor(editorRecord);
  return gathered_;
}

void CBatchRun::Write(const std::string& field, const std::string& phase, const BatchRecordChange& change,
                      const std::atomic<bool>* cancel) {
  progress_->SetProgressText(phase);
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database_->GetConnection(&connection), IUserTable::kIID);
  const SqlConnection sql(connection.Get());
  int written = 0;
  {
    SqlTransaction transaction(sql);
    const int count = static_cast<int>(records_.ids.size());
    for (int k = 0; k < count; ++k) {
      if (cancel && cancel->load()) throw BatchCancelled{};
      progress_->SetProgress(k * 100 / count);
      CComPtr<ILIRecord> record;
      ThrowIfFailed(database_->GetRecord(records_.ids[static_cast<std::size_t>(k)], records_.folder.Get(), &record),
                    IUserTable::kIID);
      if (!record) continue;  // deleted since it was gathered
      if (const std::optional<BatchChange> next = change(*record))
        written += WriteBatchField(*record, field, *next) ? 1 : 0;
    }
    transaction.Commit();
  }
  written_ = written;
  progress_->SetProgress(100);
}

void CBatchRun::Finish() const {
  if (gathered_ == 0) return;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RELOAD_LIST, 0, 0);
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), RecordViewMessages::WM_RELOAD_RECORD, 0, 0);
}

int CBatchRun::Run(BatchScope scope, const std::string& field, const std::string& phase,
                   const BatchRecordChange& change) {
  const int gathered = Prepare(scope);
  Write(field, phase, change);
  Finish();
  return gathered;
}
