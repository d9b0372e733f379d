#pragma once
// While it lives, calls `shown` with each wait box (a top-level window that
// holds the box's line) as the toolkit shows it: what the user sees at the
// moment the box comes up.

#include <functional>
#include <future>
#include <string>

#include <wx/weakref.h>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

#include "Folivex/ui/WaitBox.h"
#include "tests/support/EventWait.h"

namespace Folivex::Test {

class WaitBoxShown : public wxEventFilter {
 public:
  std::function<void(wxWindow&)> shown;

  WaitBoxShown() { wxEvtHandler::AddFilter(this); }
  ~WaitBoxShown() override { wxEvtHandler::RemoveFilter(this); }
  WaitBoxShown(const WaitBoxShown&) = delete;
  WaitBoxShown& operator=(const WaitBoxShown&) = delete;

  int FilterEvent(wxEvent& event) override {
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (shown && event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown() && window &&
        window->IsTopLevel() && window->FindWindow(CWaitBox::kTextId))
      shown(*window);
    return Event_Skip;
  }
};

// What the user saw of the first wait box: its line, whether the window under
// it was greyed as it came, and the box itself while it lives. `came` is
// ready once it has shown; `then` runs at that moment, the box still up.
class FirstWaitBox {
  // Made before `came`, which is its future.
  std::promise<void> shown_;
  bool seen_ = false;

 public:
  std::string text;
  bool windowGreyed = false;
  wxWeakRef<wxWindow> box;
  std::shared_future<void> came;
  std::function<void()> then;

  explicit FirstWaitBox(const wxWindow& window) : came(shown_.get_future().share()) {
    watch_.shown = [this, &window](wxWindow& shown) {
      if (seen_) return;
      seen_ = true;
      text = shown.FindWindow(CWaitBox::kTextId)->GetLabel().utf8_string();
      windowGreyed = !window.IsThisEnabled();
      box = &shown;
      if (then) then();
      shown_.set_value();
    };
  }

  bool IsShown() const { return box && ShownByToolkit(*box); }

 private:
  WaitBoxShown watch_;
};

}  // namespace Folivex::Test
