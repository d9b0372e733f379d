#pragma once
// While it lives, calls `shown` with each wait box (a top-level window that
// holds the box's line) as the toolkit shows it: what the user sees at the
// moment the box comes up.

#include <functional>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

#include "Folivex/ui/WaitBox.h"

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

}  // namespace Folivex::Test
