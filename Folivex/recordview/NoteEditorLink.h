#pragma once
// The note window's link to the record editor of the literature page.
//
// Until the record editor view is in the program this link stands in for
// it: the record is the page frame's current stored record, read from the
// database, and saving a note writes both texts into the record's note and
// saves the record, as the editor does.

#include "Folivex/recordview/INoteEditorLink.h"

class CLIFrameWnd;

class CNoteEditorLink : public INoteEditorLink {
 public:
  explicit CNoteEditorLink(const CLIFrameWnd* frame) : frame_(frame) {}

  CComPtr<ILIRecord> GetCurrentRecord() override;
  std::int32_t GetCurrentRecordId() override;
  std::int32_t SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText) override;

 private:
  const CLIFrameWnd* frame_;
};
