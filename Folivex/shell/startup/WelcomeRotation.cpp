/*
 * Chooses the splash's opening item, then hands out later ones by index; returned pointers point
 * into items_, so adding items may invalidate them.
 */
#include "Folivex/shell/startup/WelcomeRotation.h"

#include <system_error>

const WelcomeItem* CWelcomeRotation::Start(const std::function<bool(const WelcomeItem&)>& show) {
  next_.reset();
  for (const WelcomeItem& item : items_) {
    std::error_code ec;
    if (!std::filesystem::exists(item.path, ec) || !show(item)) continue;
    if (item.kind == kWelcomePicture && items_.size() > 1) next_ = 1;
    return &item;
  }
  return nullptr;
}

const WelcomeItem* CWelcomeRotation::NextTick() {
  if (!next_) return nullptr;
  const WelcomeItem* item = &items_[*next_];
  // With three items the ticks give indexes 1, 2, then null.
  if (*next_ + 1 < items_.size())
    ++*next_;
  else
    next_.reset();
  return item;
}
