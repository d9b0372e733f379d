#pragma once
// What the note window decides without a display: which text of a stored
// note it loads, the note dialog's caption, the text the link dialog
// offers for a selection, and the link dialog's check.

#include <string>

struct ILINote;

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
