/*
 * Keeps one record per tab and switches a shared animation timer through a callback. SetBusy
 * starts the timer with the first busy tab, while stopping or erasing a tab goes through
 * StopTimerWhenIdle, which stops it after the last one. The hidden flag is separate from the
 * records, so hiding a header leaves its record in place.
 */
#include "Folivex/onlinesearch/search/LISearchTabState.h"

#include <algorithm>
#include <stdexcept>

std::size_t CLISearchTabState::Insert(int position, int tabCount, bool closable, bool busy) {
  const std::size_t at = position < 0 ? items_.size()
                                      : std::min({static_cast<std::size_t>(position),
                                                  static_cast<std::size_t>(std::max(tabCount, 0)), items_.size()});
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), CLISearchTabItem{closable, false, 0, false});
  // The record goes in idle and SetBusy marks it afterwards, so that a tab added busy also starts
  // the timer.
  if (busy) SetBusy(at, true);
  return at;
}

void CLISearchTabState::Erase(std::size_t index) {
  if (index >= items_.size()) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  // The erased tab may have been the last busy one.
  StopTimerWhenIdle();
}

CLISearchTabItem& CLISearchTabState::Item(std::size_t index) {
  if (index >= items_.size()) throw std::invalid_argument("tab index out of range");
  return items_[index];
}

const CLISearchTabItem& CLISearchTabState::Item(std::size_t index) const {
  return const_cast<CLISearchTabState*>(this)->Item(index);
}

bool CLISearchTabState::SetBusy(std::size_t index, bool busy) {
  if (index >= items_.size()) return false;
  CLISearchTabItem& item = items_[index];
  if (busy) {
    if (item.m_bBusy) return false;
    item.m_bBusy = true;
    item.m_nFrame = 0;
    if (!timerRunning_) {
      timerRunning_ = true;
      if (timer_) timer_(true);
    }
    return true;
  }
  if (!item.m_bBusy) return false;
  item.m_bBusy = false;
  item.m_nFrame = -1;
  StopTimerWhenIdle();
  return true;
}

void CLISearchTabState::Tick() {
  for (CLISearchTabItem& item : items_)
    if (item.m_bBusy) item.m_nFrame = (item.m_nFrame + 1) % kFrameCount;
}

bool CLISearchTabState::Hide(int index, int tabCount) {
  if (hidden_ || index < 0 || index >= tabCount) return false;
  hidden_ = true;
  return true;
}

bool CLISearchTabState::Show(int index, int tabCount) {
  if (!hidden_ || index < 0 || index > tabCount) return false;
  hidden_ = false;
  return true;
}

void CLISearchTabState::StopTimerWhenIdle() {
  if (!timerRunning_) return;
  if (std::any_of(items_.begin(), items_.end(), [](const CLISearchTabItem& item) { return item.m_bBusy; })) return;
  timerRunning_ = false;
  if (timer_) timer_(false);
}

// With 4 records and 4 tabs, -1 and 7 both give 3, the last tab's own place, which pushes that tab
// to 4. In an empty view both give -1, which Insert takes as the end.
int BrowserTabPosition(int position, int recordCount, int tabCount) {
  if (position == -1) return recordCount - 1;
  if (position >= tabCount) return tabCount - 1;
  return position;
}
