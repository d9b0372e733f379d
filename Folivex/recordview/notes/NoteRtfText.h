#pragma once
// The RTF text helpers of the note editor: the escaping of Chinese
// ideographs and the RTF of one link inserted into a note.

#include <string>
#include <string_view>

// Every character from U+4E00 to U+9FA5 becomes its GBK bytes, each written
// \'HH (宋 gives \'CB\'CE); every other character stays as it is.
std::string EscapeCjkForRtf(std::string_view text);

// One RTF document holding a link to `target` shown as `text` (both plain
// text): the header of the note editor, a font table with 宋体, a colour
// table (automatic, blue, magenta), and the HYPERLINK field in blue,
// underlined, 9 points; the blank between the two tables is a line break. "\", "{" and "}" are escaped, ideographs written by
// EscapeCjkForRtf, other characters outside ASCII as \uN with their GBK
// bytes, and a double quote in the target as %22 (it would end the field's
// argument).
std::string BuildHyperlinkRtf(std::string_view target, std::string_view text);

// True when the text is RTF for the text control: its first five characters
// are "{\rtf" in any letter case.
bool IsRtfText(std::string_view text);
