/*
 * Finds the frame's current record in the database and writes a note's two texts into a record. An
 * id of 0 stands for no record throughout.
 */
#include "Folivex/recordview/NoteEditorLink.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/recordview/LIFrameWnd.h"
#include "Platform/ComError.h"

CComPtr<ILIRecord> CNoteEditorLink::GetCurrentRecord() {
  const std::int32_t id = GetCurrentRecordId();
  if (id <= 0) return {};
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  if (!database) return {};
  CComPtr<ILIRecord> record;
  ThrowIfFailed(database->GetRecord(id, nullptr, &record), IUserTable::kIID);
  return record;
}

std::int32_t CNoteEditorLink::GetCurrentRecordId() {
  // A missing frame and a negative id both become 0, which GetCurrentRecord answers with an empty
  // pointer.
  return frame_ ? std::max(frame_->GetCurrentRecordId(), 0) : 0;
}

std::int32_t CNoteEditorLink::SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText) {
  if (!record) return 0;
  VARIANT_BOOL isNew = VARIANT_FALSE;
  ThrowIfFailed(record->IsNew(&isNew), ILIRecord::kIID);
  // A record that is still new is left untouched.
  if (isNew) return 0;
  CComPtr<ILINote> note;
  ThrowIfFailed(record->GetRecordNote(&note), ILIRecord::kIID);
  ThrowIfFailed(note->SetContent(text), ILINote::kIID);
  ThrowIfFailed(note->SetFmtContent(fmtText), ILINote::kIID);
  ThrowIfFailed(record->Save(), ILIRecord::kIID);
  // Field 0 is read only after Save, and a value that is no number gives 0.
  Variant id;
  ThrowIfFailed(record->GetField(Variant(std::int32_t{0}), &id), ILIRecord::kIID);
  return id.ToInt32().value_or(0);
}
