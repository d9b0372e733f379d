#pragma once
// The copy of a file into the database's attachment folder for an
// attachment the engine keeps, made before the engine adds its row, so that
// no transaction and no engine lock lasts as long as a large copy: on a
// worker behind the wait box, which shows how far it got and offers 取消,
// after a question with the size when the file is large. A cancel leaves no
// file behind.

#include <optional>
#include <string>

#include "FolIO/AttachmentStore.h"

class wxWindow;

class CAttachmentCopy {
 public:
  // The wait box shows once the copy outlasted `waitDelayMs`.
  CAttachmentCopy(wxWindow* owner, FolIO::AttachmentStore store, int waitDelayMs = 500)
      : owner_(owner), store_(std::move(store)), waitDelayMs_(waitDelayMs) {}
  // The store of the database the program has open.
  static std::optional<FolIO::AttachmentStore> OfOpenDatabase();

  // The path of the kept copy; nullopt when the user declined or cancelled.
  // Failures throw CComError.
  std::optional<std::string> Copy(const std::string& source) const;

 private:
  wxWindow* owner_;
  FolIO::AttachmentStore store_;
  int waitDelayMs_;
};
