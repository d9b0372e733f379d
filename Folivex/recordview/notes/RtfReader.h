#pragma once
// Reads RTF from any writer (notes of the editor, notes of older versions,
// notes that came with imported records) into an RtfDocument: character
// formats (\b \i \ul \super \sub \nosupersub \cf \f \fs, \plain), \par,
// the font and colour tables, \'hh decoded by the font's character set or
// the document's \ansicpg, \uN with \uc, HYPERLINK fields as links, and
// \pict groups with \pngblip, \jpegblip or \dibitmap as pictures. Unknown
// control words are skipped and their text kept; {\*...} destinations are
// skipped; a picture it cannot show and an \object group are kept as
// written. Bad input (unbalanced braces, broken hexadecimal, bad \uN, deep
// nesting, unknown code pages) reads what it can.

#include <string_view>

#include "Folivex/recordview/notes/RtfDocument.h"

RtfDocument ReadRtf(std::string_view rtf);
