#pragma once
// Notes written by older versions keep their formatted text as HTML (FONT
// with face, size and colour, SUB, SUP, EM, STRONG, U, P and &nbsp;). The
// note editor shows them as RTF: ConvertHtmlNoteToRtf turns such a text
// into an RTF document, stored as RTF the next time the note is saved.
//
// The old text's "\", "{" and "}" are escaped, ideographs become their GBK
// bytes (EscapeCjkForRtf), other characters outside ASCII \uN; an end tag
// "</FONT>" without its start tag is dropped, and a FONT element that is
// never closed ends with the text.

#include <string>
#include <string_view>

std::string ConvertHtmlNoteToRtf(std::string_view html);
