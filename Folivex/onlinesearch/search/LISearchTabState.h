#pragma once
// The state of the tabs of a search tab view, kept apart from the window so
// that its rules are tested without one: a record per tab in tab order
// (close button, busy animation and its frame, new-tab tab), the one
// animation timer that runs while any tab is busy, and the one tab header
// that may be hidden for a while.

#include <cstddef>
#include <functional>
#include <vector>

struct CLISearchTabItem {
  bool m_bClosable = false;  // has a close square and can be closed by the user
  bool m_bBusy = false;      // shows the busy animation
  int m_nFrame = 0;          // animation frame 0-7; -1 once the animation stopped
  bool m_bNewTab = false;    // the new-tab tab: shows the plus instead of a close square
};

// Where a browser tab view puts a new tab: always before its last tab, the
// new-tab tab (-1 and positions at or past the end become the place before
// it). The first tab of an empty view is appended.
int BrowserTabPosition(int position, int recordCount, int tabCount);

class CLISearchTabState {
 public:
  static constexpr int kFrameCount = 8;

  // Called with true when the animation timer must start, false when it
  // must stop.
  explicit CLISearchTabState(std::function<void(bool run)> timer) : timer_(std::move(timer)) {}

  // Inserts a record for a new tab: at the end for position -1, else at
  // the smaller of position and `tabCount`. Returns its index.
  std::size_t Insert(int position, int tabCount, bool closable, bool busy);
  // Nothing for an index out of range.
  void Erase(std::size_t index);

  std::size_t Count() const { return items_.size(); }
  // Throws std::invalid_argument for an index out of range.
  CLISearchTabItem& Item(std::size_t index);
  const CLISearchTabItem& Item(std::size_t index) const;

  // Starts (a tab not yet busy starts at frame 0) or stops the animation
  // of a tab. Returns whether the view must be repainted.
  bool SetBusy(std::size_t index, bool busy);
  bool TimerRunning() const { return timerRunning_; }
  // The timer's tick: every busy tab advances one frame, 7 back to 0.
  void Tick();

  // Whether a tab header may be hidden now (none hidden, index below the
  // tab count) or shown again (one hidden, index not above the tab count);
  // each marks the change when it answers true.
  bool Hide(int index, int tabCount);
  bool Show(int index, int tabCount);
  bool HasHidden() const { return hidden_; }

 private:
  void StopTimerWhenIdle();

  std::function<void(bool)> timer_;
  std::vector<CLISearchTabItem> items_;
  bool timerRunning_ = false;
  bool hidden_ = false;
};
