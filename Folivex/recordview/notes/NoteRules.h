#pragma once
// What the note window decides without a display: which record a note
// is read from and saved into, which text of a stored note it loads, the
// note dialog's caption, the text the link dialog offers for a selection,
// and the link dialog's check.

#include <cstdint>
#include <string>

#include "Platform/ComPtr.h"

class INoteEditorLink;
struct ILINote;
struct ILIRecord;

// The record editor's own record object when it holds record `id` (-1: the
// new record it holds, never saved); null when it holds another or none.
// The editor, the note pane and the note dialog then share one object and
// so one note: a note one of them saves is the note the others show, never
// one an object read before the save.
CComPtr<ILIRecord> EditorRecordOf(INoteEditorLink& link, std::int32_t id);

// The record whose note is shown as record `id`: the editor's object when
// it holds that record, else the record as the database stores it; null
// for 0 and for a record that is not there. The text shown and the object
// saved into are both taken from this, so they cannot belong to two
// records. Engine failures are thrown.
CComPtr<ILIRecord> NoteRecordOf(INoteEditorLink& link, std::int32_t id);

// The text to load for `note` (null: the record has none, so nothing):
// the formatted text when it begins with "{\rtf" (exactly, letter case
// counts); a formatted text that does not is an old HTML note and is
// converted; an empty formatted text gives the plain text.
std::string NoteTextToLoad(ILINote* note);

// "笔记  [<title>]": the first 20 characters of the title followed by "..."
// when it is longer, trimmed; "无标题" when nothing is left.
std::string NoteDialogCaption(const std::string& title);

// The shown text offered for a selection: a selection holding a link field
// ("HYPERLINK ...") offers what follows the field's second double quote and
// the one character after it; any other selection is offered as it is.
std::string LinkTextOfSelection(const std::string& selection);

// The link dialog's fields when OK is pressed: both trimmed; an empty shown
// text becomes the target. False (and nothing changed) when the target is
// empty.
bool CheckNoteLink(std::string& text, std::string& target);
