#pragma once
// What an XML document's declaration says of its encoding.

#include <string>
#include <string_view>

// The encoding named in the XML declaration at the text's start, empty when
// there is none.
std::string DeclaredEncoding(std::string_view text);
// Whether an encoding name means UTF-8; the empty name (no declaration) does.
bool IsUtf8Name(std::string_view encoding);
