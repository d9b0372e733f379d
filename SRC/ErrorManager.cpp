/*
 * Formats a message and keeps it in a single holder behind a mutex. Storing moves the new text in
 * under the lock, and reading hands out a copy, so no caller keeps a reference into shared text.
 */
#include "SRC/ErrorManager.h"

#include <cstdarg>
#include <cstdio>

namespace ErrorManager {

void CErrorManager::SetText(std::string text) {
  std::lock_guard guard(lock_);
  text_ = std::move(text);
}

std::string CErrorManager::GetText() const {
  std::lock_guard guard(lock_);
  return text_;
}

CErrorManager& GetErrorManager() {
  static CErrorManager manager;
  return manager;
}

std::string GetErrorText() { return GetErrorManager().GetText(); }

}  // namespace ErrorManager

void SetLastErrorText(const char* format, ...) {
  std::string text;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    // Each vsnprintf pass uses up its argument list, so measuring takes the copy and writing the
    // original.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed > 0) {
      text.resize(static_cast<std::size_t>(needed));
      std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
  }
  // Also reached with a null format or an empty result, which clears the earlier text.
  ErrorManager::GetErrorManager().SetText(std::move(text));
}
