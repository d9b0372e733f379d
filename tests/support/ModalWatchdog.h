#pragma once
// Helpers for tests that open modal windows: an action that runs once the
// dialog under test is up (the simulated user), and a watchdog that ends a
// modal dialog nobody answered, so that lost input fails the test instead of
// hanging it.

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "tests/support/EventWait.h"

namespace Folivex::Test {

// What a dialog shows, for a failure message: its type, title and texts.
std::string DescribeDialog(wxDialog& dialog);

// Ends a modal dialog with `answer`: the program's own through EndModal, the
// toolkit's own (a message box with a loop of its own) through its response.
void EndModalDialog(wxDialog& dialog, int answer);

// Ends each modal dialog that opens while it lives, `after` its opening,
// with what `answer` gives for it; `ended` hears what the dialog showed.
// The time runs per dialog, from its opening: a slow test that opens its
// dialogs late loses none of them. The timers are the toolkit's main loop's
// own, which the toolkit's message boxes run as well.
class ModalEnder : public wxModalDialogHook {
 public:
  ModalEnder(std::chrono::milliseconds after, std::function<int(wxDialog&)> answer,
             std::function<void(const std::string&)> ended = {});
  ~ModalEnder() override;
  ModalEnder(const ModalEnder&) = delete;
  ModalEnder& operator=(const ModalEnder&) = delete;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  // A dialog that another hook answered without showing it never exits:
  // the reference forgets it when it goes.
  struct Pending {
    ModalEnder* owner;
    wxWeakRef<wxDialog> dialog;
    unsigned source;
  };
  static int OnTime(void* pending);

  std::chrono::milliseconds after_;
  std::function<int(wxDialog&)> answer_;
  std::function<void(const std::string&)> ended_;
  std::map<wxDialog*, Pending*> pending_;
};

class ModalWatchdog {
 public:
  static constexpr int kFired = -4242;

  // A dialog is ended a wait's deadline after it opened: one that comes late
  // on a loaded machine still gets its simulated user. Each dialog it ends
  // fails the test with what the dialog showed.
  explicit ModalWatchdog(std::chrono::milliseconds limit = WaitDeadline());

  bool Fired() const { return !ended_.empty(); }
  // What the dialogs it ended showed; empty when it ended none.
  const std::string& Ended() const { return ended_; }

 private:
  std::string ended_;
  ModalEnder ender_;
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
        // Written down before the action, which may end the dialog.
        seen_ += (seen_.empty() ? "" : "; ") + DescribeDialog(*dialog);
        dialog->SetFocus();
        action_(*dialog);
        return;
      }
    });
    timer_.Start(20);
  }

  int Count() const { return count_; }
  // How many dialogs came and what each showed, for a failure message.
  std::string Seen() const { return std::to_string(count_) + " dialog(s)" + (seen_.empty() ? "" : ": " + seen_); }

 private:
  std::function<void(Dialog&)> action_;
  static constexpr const char* kActed = "acted-on-by-test";
  wxTimer timer_;
  int count_ = 0;
  std::string seen_;
};

}  // namespace Folivex::Test
