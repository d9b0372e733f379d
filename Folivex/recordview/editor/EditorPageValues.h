#pragma once
// The field values the editor page hands over when the record is saved, taken
// into the record data. The page sends a JSON array with one object per
// field it edits:
//
//   [{"id": "i12", "content": "Title text", "fmtContent": "Title <i>text</i>"}]
//
// `id` is the item's id (IEditorItem::GetId); `fmtContent` (the field's
// formatted text, empty without formatting) is kept only for fields with a
// formatted companion. The page's text comes from imported
// records and from the user, so the message is checked whole before anything
// changes: malformed JSON, an id that names no item of this record data, a
// list field (attachments, folders) or a value that is no text refuses it,
// and the record data stays as it was.

#include <stdexcept>
#include <string_view>

class CEditorDataObject;

class PageValuesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The number of items whose value changed. A value equal to the item's
// current text leaves the item's value (and its type: a date stays a date).
// Throws PageValuesError, changing nothing.
int ApplyPageValues(CEditorDataObject& data, std::string_view json);
