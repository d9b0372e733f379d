/*
 * Answers the note window's record questions from two places: the page frame's editor view for the
 * current record and for saving, and the current database for other records. The editor is looked
 * up again on each call; without one there is no record, the id is 0 and a save returns 0.
 */
#include "Folivex/recordview/notes/NoteEditorLink.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Platform/ComError.h"

namespace {

CEditHtmView* Editor(const CLIFrameWnd* frame) { return frame ? frame->GetEditorView() : nullptr; }

}  // namespace

CComPtr<ILIRecord> CNoteEditorLink::GetCurrentRecord() {
  CEditHtmView* editor = Editor(frame_);
  return CComPtr<ILIRecord>(editor ? editor->GetCurrentRecord() : nullptr);
}

std::int32_t CNoteEditorLink::GetCurrentRecordId() {
  CEditHtmView* editor = Editor(frame_);
  return editor ? editor->GetCurrentRecordId() : 0;
}

CComPtr<ILIRecord> CNoteEditorLink::GetStoredRecord(std::int32_t id) {
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  // No database, or an id of 0 or below such as -1 for a new record, gives a null record, not an
  // error.
  if (!database || id <= 0) return {};
  CComPtr<ILIRecord> record;
  ThrowIfFailed(database->GetRecord(id, nullptr, &record), IUserTable::kIID);
  return record;
}

std::int32_t CNoteEditorLink::SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText) {
  CEditHtmView* editor = Editor(frame_);
  return editor ? editor->SaveNote(record, text, fmtText) : 0;
}
