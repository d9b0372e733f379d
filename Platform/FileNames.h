#pragma once
// Whether two names name one file. On this platform letter case counts
// ("a.fvd" and "A.fvd" are two files side by side); names are compared whole
// once made absolute and normal, with ".", ".." and symbolic links resolved
// as far as the path exists.

#include <string>

namespace Platform {

// The absolute, normal form of a file name; empty for an empty name.
std::string NormalFileName(const std::string& name);

bool SameFileName(const std::string& a, const std::string& b);

}  // namespace Platform
