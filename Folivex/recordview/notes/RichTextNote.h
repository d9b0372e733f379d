#pragma once
// The note between the text control's content and RtfDocument: what the
// RTF reader gives is written into the control, what the control holds is
// read out for the RTF writer. Pictures become the control's images with
// their bytes unchanged; a piece of RTF the control cannot show stands in
// it as a small placeholder picture that carries the piece, so that saving
// writes it back.

#include "Folivex/recordview/notes/RtfDocument.h"

class wxRichTextCtrl;

// Writes `document` at the insertion point (replacing nothing); the caller
// chooses whether undo records it.
void WriteNoteDocument(wxRichTextCtrl& control, const RtfDocument& document);

// The whole content.
RtfDocument ReadNoteDocument(const wxRichTextCtrl& control);
