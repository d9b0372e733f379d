#pragma once
// The last error text of a module: code deep inside an operation the user
// started (start-up, configuration, downloads, online services) stores why
// it failed, and the caller that shows the failure reads it after a false
// result. A later text replaces an earlier one, whichever thread stored it;
// downloads store from their worker threads, so the holder is locked.

#include <mutex>
#include <string>

namespace ErrorManager {

class CErrorManager {
 public:
  void SetText(std::string text);
  std::string GetText() const;

 private:
  mutable std::mutex lock_;
  std::string text_;
};

// The module's holder, created on first use.
CErrorManager& GetErrorManager();

// A copy of the last error text; empty before anything was stored.
std::string GetErrorText();

}  // namespace ErrorManager

// Formats a UTF-8 printf-style message and stores it as the last error text.
void SetLastErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));
