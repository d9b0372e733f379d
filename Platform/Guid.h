#pragma once
// GUID texts: the 38-character registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
//
// Texts are kept as the caller gave them (some ids are stored and passed on
// in mixed case); values are compared after parsing, so case never decides
// whether two ids are the same. Formatting writes upper-case hexadecimal.

#include "Platform/ComBase.h"

#include <string>
#include <string_view>

// Parses a braced GUID text; bad text throws CComError(CO_E_CLASSSTRING)
// naming it. TryParseGuid (ComBase.h) is the form that returns nullopt.
GUID ParseGuidText(std::string_view text);
// "{8-4-4-4-12}" in upper case.
std::string FormatGuid(const GUID& guid);
// True when both texts parse and name the same GUID.
bool SameGuidText(std::string_view a, std::string_view b);
// A new random GUID (version 4), for identities such as a database's.
GUID NewGuid();
