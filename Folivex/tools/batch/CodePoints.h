#pragma once
// Texts as code points, for the batch tools' letter-case work and matching:
// a change of case or a comparison without case must see one character where
// UTF-8 has several bytes, and must keep every character it does not change.
// Bytes that are no valid UTF-8 come back unchanged: each stands for itself
// (U+DC80 to U+DCFF, which valid text cannot hold) on the way in and is
// written back as the same byte on the way out.

#include <string>
#include <string_view>

std::u32string ToCodePoints(std::string_view utf8);
std::string FromCodePoints(std::u32string_view text);

// The character in the other case by the C library's Unicode tables (the
// program runs in a UTF-8 locale); unchanged when it has none.
char32_t ToUpperChar(char32_t c);
char32_t ToLowerChar(char32_t c);
