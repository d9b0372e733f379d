#include "Folivex/recordview/notes/NoteEditorLink.h"

#include "FolIO/ILIRecord.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"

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

std::int32_t CNoteEditorLink::SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText) {
  CEditHtmView* editor = Editor(frame_);
  return editor ? editor->SaveNote(record, text, fmtText) : 0;
}
