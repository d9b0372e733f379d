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

namespace {

std::int32_t RecordId(ILIRecord& record) {
  Variant id;
  ThrowIfFailed(record.GetField(Variant(0u), &id), ILIRecord::kIID);
  return id.ToInt32().value_or(0);
}

}  // namespace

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

CBatchRun::CBatchRun(CComPtr<IUserTable> database, const IBatchRecordList* list, IBatchProgress* progress,
                     IRecordEditorState* editor)
    : database_(std::move(database)), list_(list), progress_(progress), editor_(editor) {}

void CBatchRun::AskEditor(std::vector<CComPtr<ILIRecord>>& records, std::int32_t editorRecord) const {
  const HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView);
  if (!editor) return;
  const auto open = std::find_if(records.begin(), records.end(),
                                 [&](const CComPtr<ILIRecord>& record) { return RecordId(*record) == editorRecord; });
  if (open == records.end()) return;
  if (SendMessage(editor, WM_CAN_LEAVE_RECORD, 0, 0) == 0) {
    records.erase(open);
    return;
  }
  // Saved or dropped in the editor: the stored row is what to change.
  ThrowIfFailed((*open)->Refresh(), ILIRecord::kIID);
}

int CBatchRun::Run(BatchScope scope, const std::string& field, const std::string& phase,
                   const BatchRecordChange& change) {
  if (!database_) ThrowIfFailed(E_POINTER, "no database is open");
  written_ = 0;
  const std::int32_t editorRecord = editor_ && editor_->IsModified() ? editor_->GetCurrentRecordId() : 0;
  progress_->SetProgressText("预处理：");
  std::vector<CComPtr<ILIRecord>> records =
      CollectBatchRecords(*database_, scope, list_, [this](int i, int n) { progress_->SetProgress(i * 100 / n); });
  const int gathered = static_cast<int>(records.size());
  if (editorRecord != 0) AskEditor(records, editorRecord);

  progress_->SetProgressText(phase);
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database_->GetConnection(&connection), IUserTable::kIID);
  const SqlConnection sql(connection.Get());
  int written = 0;
  {
    SqlTransaction transaction(sql);
    const int count = static_cast<int>(records.size());
    for (int k = 0; k < count; ++k) {
      progress_->SetProgress(k * 100 / count);
      ILIRecord& record = *records[static_cast<std::size_t>(k)];
      if (const std::optional<BatchChange> next = change(record))
        written += WriteBatchField(record, field, *next) ? 1 : 0;
    }
    transaction.Commit();
  }
  written_ = written;
  progress_->SetProgress(100);
  if (gathered > 0) {
    SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RELOAD_LIST, 0, 0);
    SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), RecordViewMessages::WM_RELOAD_RECORD, 0, 0);
  }
  return gathered;
}
