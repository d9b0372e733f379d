#pragma once
// Character classes of the tagged import formats: ASCII only, whatever the
// locale, so that a byte of a UTF-8 or GBK character is never a digit or a
// letter of a tag.

namespace FolIO {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
// A tag is an upper-case letter followed by upper-case letters or digits.
inline bool IsTagChar(char c) { return IsUpper(c) || IsDigit(c); }

}  // namespace FolIO
