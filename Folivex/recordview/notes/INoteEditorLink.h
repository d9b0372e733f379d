#pragma once
// What the note window needs of the record editor: the record it holds, a
// stored record it does not hold, and the saving of a note into it. The
// note window never opens the database itself; tests give it a link over a
// fixture database.

#include <cstdint>
#include <string>

#include "Platform/ComPtr.h"

struct ILIRecord;

class INoteEditorLink {
 public:
  virtual ~INoteEditorLink() = default;
  // The editor's current record object; null when it holds none.
  virtual CComPtr<ILIRecord> GetCurrentRecord() = 0;
  // The id of the stored record the editor shows; 0 for none or a new one.
  virtual std::int32_t GetCurrentRecordId() = 0;
  // Record `id` as the current database stores it, for a note of a record
  // the editor does not hold (the pane still shows one the list has left);
  // null when there is no such record. Engine failures are thrown.
  virtual CComPtr<ILIRecord> GetStoredRecord(std::int32_t id) = 0;
  // SaveNote's answer when the engine refused the save (a full disk, a
  // locked database); the failure has been reported already.
  static constexpr std::int32_t kSaveFailed = -1;

  // Stores `text` as the note's plain text and `fmtText` (RTF) as its
  // formatted text and saves the record: the record id, 0 when the record
  // is missing or new (never saved), or kSaveFailed.
  virtual std::int32_t SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText) = 0;
};
