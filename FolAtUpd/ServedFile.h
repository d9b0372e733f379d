#pragma once
// ServedFile: which file a served database's entry, and each task read
// from it, opened. Another program may put a new file in place of a served
// one under the same name; the connection opened before writes into the old
// file, which no name leads to any more and which is gone once the server
// closes it. Whatever would be written then is refused instead.

#include <string>

#include "Platform/FileNames.h"

// The file an entry opened: the name it was served under and the identity
// that name led to then.
struct ServedFile {
  std::string name;
  Platform::FileIdentity identity;

  // Throws CComError (E_FAIL) with the reason, in the user's words, when
  // the name no longer leads to that file: what would be written then were
  // lost with the old file.
  void ThrowIfReplaced() const;
};
