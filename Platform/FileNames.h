#pragma once
// Whether two names name one file. On this platform letter case counts
// ("a.fvd" and "A.fvd" are two files side by side); names are compared whole
// once made absolute and normal, with ".", ".." and symbolic links resolved
// as far as the path exists.

#include <optional>
#include <string>
#include <sys/types.h>

namespace Platform {

// Which file a name leads to now: its device and inode. Two names of one
// file (hard links, symbolic links, other spellings) give the same identity;
// a file put in place of another under the same name (a rename over it)
// gives another one.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `name` leads to, symbolic links followed;
// nullopt when there is none (or it cannot be reached).
std::optional<FileIdentity> IdentityOf(const std::string& name);

// The absolute, normal form of a file name; empty for an empty name.
std::string NormalFileName(const std::string& name);

bool SameFileName(const std::string& a, const std::string& b);

}  // namespace Platform
