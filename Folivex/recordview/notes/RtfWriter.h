#pragma once
// Writes a note (RtfDocument) as RTF that other programs read: an
// \ansicpg936 header, a font table and a colour table of what the note
// uses, one group per run of text, links as HYPERLINK fields, pictures as
// \pngblip, \jpegblip or \dibitmap, and the pieces the editor kept written
// back as they came. Every character outside ASCII is written as \uN
// followed by its GBK bytes as \'hh (\'3f when it has none) with \uc giving
// their count, so readers that know \uN and readers that know only the code
// page both get it.

#include <string>
#include <string_view>

#include "Folivex/recordview/notes/RtfDocument.h"

std::string WriteRtf(const RtfDocument& document);

// Appends `utf8` as RTF text: "\", "{" and "}" escaped, a tab as \tab,
// other characters outside ASCII as above. `uc` is the \uc count in force
// where the text goes; a \uc word is written when a character needs
// another count, and `uc` follows it.
void AppendRtfText(std::string& out, std::string_view utf8, int& uc);

// The GBK bytes of one character given as UTF-8; empty when GBK has none.
std::string GbkBytesOf(std::string_view character);
