#pragma once
// The small functions the capture's commands and its packer share.

#include "Platform/AsciiCase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>

// A resource's address as one capture tells resources apart: the scheme and
// the host name ignore case, a path does not ("/Logo.gif" and "/logo.gif"
// are two files on most servers).
std::string ResourceUrlKey(std::string_view url);
// The position of the first entry of `list` (ending with a null entry)
// equal to `text` without regard to case; -1 when none is, or text is null.
int IndexOfNoCase(const char* text, const char* const* list);

// A title made a file name: the characters \ / ? * | : " < > and "." are
// dropped, at most 100 characters are kept, in upper case.
std::string MakeSaveFileName(std::string_view title);

// Whether imported texts are also copied to a private folder: the user's
// profile, section "SaveTemp", the value `name` (or "Default"). Read once:
// every later call in the process gets the first answer.
int ReadSaveTempSetting(const char* name = nullptr);

// The system's text for an error number (-1: the calling thread's errno),
// or "未知的错误：0x%08X" when it has none.
std::string FormatLastErrorText(int number);

// VT_I1/UI1, VT_I2/UI2 by their width, the 32- and 64-bit types and
// VT_INT/VT_UINT by their low 32 bits; any other type 0.
int IntOfVariant(const Variant& value);
// VT_I2, VT_I4 and VT_I1 to VT_UINT.
bool IsIntegerVariant(VARTYPE type);
