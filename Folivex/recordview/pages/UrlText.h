#pragma once
// Decoding of the escaped parts of the program's own page addresses. A page
// may put any bytes into an address, so decoding never fails: escapes become
// bytes, and bytes that are no UTF-8 become U+FFFD, so that every text the
// page handlers see is valid UTF-8.

#include "Platform/AsciiCase.h"

#include <string>
#include <string_view>

// "%" and two hexadecimal digits give that byte; "%" with two other
// characters is dropped with them; "%" with fewer than two characters after
// it ends the text there. With `plusIsBlank` (queries) "+" gives a blank.
std::string DecodeUrlText(std::string_view text, bool plusIsBlank);

// Invalid, overlong, surrogate and truncated sequences become U+FFFD, one
// for each run of bad bytes.
std::string ToValidUtf8(std::string_view bytes);
