#pragma once
// The main frame's key table: the keys that run commands of the frame's
// active view (the literature list's edit commands and printing); only that
// view is asked. Keys typed into a text box or page stay there.

namespace FrameKeys {

// The key the frame got: an upper-case letter, or kDelete.
inline constexpr int kDelete = 127;

struct Key {
  int code = 0;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// The command of the key; 0 when the key is not in the table or the
// focused window takes text (an edit box, a web page).
int CommandOf(const Key& key, bool focusTakesText);

}  // namespace FrameKeys
