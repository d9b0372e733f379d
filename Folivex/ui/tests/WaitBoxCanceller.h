#pragma once
// Presses 取消 on the first wait box shown with its button enabled, once, as
// the user would. `ready` holds the press back until the work is where the
// test wants it; `before` runs just before the press (a screenshot).

#include <functional>
#include <utility>

#include <wx/timer.h>
#include <wx/toplevel.h>

#include "Folivex/ui/WaitBox.h"

namespace Folivex::Test {

class WaitBoxCanceller {
 public:
  explicit WaitBoxCanceller(std::function<bool()> ready = {}, std::function<void()> before = {})
      : ready_(std::move(ready)), before_(std::move(before)) {
    probe_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        // The wait box by its line and its button: other windows may use
        // the button's number for a control of their own.
        wxWindow* button = window->FindWindow(CWaitBox::kCancelId);
        if (clicked_ || !button || !window->FindWindow(CWaitBox::kTextId) || !window->IsShown() ||
            !button->IsEnabled() || button->GetLabel().utf8_string() != "取消" || (ready_ && !ready_()))
          continue;
        if (before_) before_();
        clicked_ = true;
        wxCommandEvent click(wxEVT_BUTTON, CWaitBox::kCancelId);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
      }
    });
    probe_.Start(50);
  }

  void Stop() { probe_.Stop(); }
  bool Clicked() const { return clicked_; }

 private:
  std::function<bool()> ready_;
  std::function<void()> before_;
  wxTimer probe_;
  bool clicked_ = false;
};

}  // namespace Folivex::Test
