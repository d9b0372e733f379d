#pragma once
// The note window's link to the record editor of the literature page
// (CEditHtmView, the page frame's editor view): its current record, and
// the saving of a note through it; other stored records from the current
// database.

#include "Folivex/recordview/notes/INoteEditorLink.h"

class CLIFrameWnd;

class CNoteEditorLink : public INoteEditorLink {
 public:
  explicit CNoteEditorLink(const CLIFrameWnd* frame) : frame_(frame) {}

  CComPtr<ILIRecord> GetCurrentRecord() override;
  std::int32_t GetCurrentRecordId() override;
  CComPtr<ILIRecord> GetStoredRecord(std::int32_t id) override;
  std::int32_t SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText) override;

 private:
  const CLIFrameWnd* frame_;
};
