#pragma once
// Helpers for tests that open modal windows: an action that runs once the
// dialog under test is up (the simulated user), and a watchdog that ends
// every modal dialog still open when its time is up, so that lost input
// fails the test instead of hanging it.

#include <chrono>
#include <functional>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "tests/support/EventWait.h"

namespace Folivex::Test {

class ModalWatchdog {
 public:
  static constexpr int kFired = -4242;

  // By default a dialog is ended after a wait's deadline: a dialog that
  // comes late on a loaded machine still gets its simulated user.
  explicit ModalWatchdog(std::chrono::milliseconds limit = WaitDeadline()) {
    // Only a dialog it had to end counts: a slow test on a loaded machine
    // that has no dialog up at the limit lost no input.
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
          fired_ = true;
          dialog->EndModal(kFired);
        }
      }
    });
    timer_.StartOnce(static_cast<int>(limit.count()));
  }

  bool Fired() const { return fired_; }

 private:
  wxTimer timer_;
  bool fired_ = false;
};

// Runs the action on each modal dialog of the type that comes up, once per
// dialog, after giving it the focus. A dialog it has acted on is marked by
// its name, since one on the stack may take the address of the one before.
template <typename Dialog>
class OnModal {
 public:
  explicit OnModal(std::function<void(Dialog&)> action) : action_(std::move(action)) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<Dialog*>(window);
        if (!dialog || !dialog->IsModal() || !dialog->IsShown() || dialog->GetName() == kActed) continue;
        dialog->SetName(kActed);
        ++count_;
        dialog->SetFocus();
        action_(*dialog);
        return;
      }
    });
    timer_.Start(20);
  }

  int Count() const { return count_; }

 private:
  std::function<void(Dialog&)> action_;
  static constexpr const char* kActed = "acted-on-by-test";
  wxTimer timer_;
  int count_ = 0;
};

}  // namespace Folivex::Test
