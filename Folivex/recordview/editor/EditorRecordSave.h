#pragma once
// The copy of the editor's record data back into the engine's record: the
// plain fields always, and for a committed save also the record itself, its
// folder memberships and its attachments, all in one transaction of the
// record's database. A committed save either stores everything or nothing:
// after a failure no row of it remains, the record object is as it was (a
// new record is still new, so a retry stores it once) and the record data
// is unchanged.
//
// The note (field 11) is not written: the page carries no note text, and the
// notes pane stores notes (CEditHtmView::SaveNote).

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

struct ILIRecord;
struct ISqlDatabase;
class CEditorDataObject;

struct EditorSaveContext {
  // The record's database; a committed save needs it.
  ISqlDatabase* database = nullptr;
  // Told the LIID a new record got, before its fields are stored, and -1
  // (a new record) again when the save then fails.
  std::function<void(std::int32_t liid)> setCurrentRecordId;
  // Copies the file of a new kept attachment into the attachment folder
  // before the transaction begins (may be empty: the engine copies it):
  // the copy's path, nullopt when the user declined or cancelled, which
  // ends the save with EditorSaveCancelled, storing nothing.
  std::function<std::optional<std::string>(const std::string& source)> keepFile;
};

// The user stopped a save (a copy of a large file, say); nothing changed.
class EditorSaveCancelled : public std::runtime_error {
 public:
  EditorSaveCancelled() : std::runtime_error("save cancelled") {}
};

// Field 11 of the record data ("NOID").
inline constexpr std::int32_t kEditorNoteField = 11;

// Copies the record data into `record`; with `commit` stores it as above.
// Failures throw (CComError for the engine's).
void SaveRecordData(CEditorDataObject& data, ILIRecord* record, bool commit, const EditorSaveContext& context);

// The kind an attachment of field 80-83 is stored with ("SaveToDB" adds
// 0x8000, except for web links); 0 for another field.
std::int32_t AttachmentKind(std::int32_t field, bool saveToDatabase);
