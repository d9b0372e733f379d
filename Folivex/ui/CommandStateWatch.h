#pragma once
// CommandStateWatch: while it lives, every event that may change what a
// command's state depends on starts a new state generation
// (CommandRouting::StatesChanged). The events that change nothing a state
// depends on are let through without a count: idle time, painting, the
// update pass's own questions, the pointer's moves over a window and a
// window's moves. So a
// program nobody touches keeps its states, and its update pass asks
// nothing; the first key, click, focus change, posted call, thread report
// or timer after that makes the states be asked again.
//
// The main frame keeps one for its life.

#include <wx/event.h>
#include <wx/eventfilter.h>

class CommandStateWatch : public wxEventFilter {
 public:
  CommandStateWatch();
  ~CommandStateWatch() override;
  CommandStateWatch(const CommandStateWatch&) = delete;
  CommandStateWatch& operator=(const CommandStateWatch&) = delete;

  int FilterEvent(wxEvent& event) override;

  // Whether an event of this type leaves every command's state as it was.
  static bool IsQuiet(wxEventType type);

  // For a state source that changes outside the toolkit's events (a signal
  // of the display or of a page, a direct call): a new state generation,
  // and an idle time that asks the states again.
  static void SourceChanged();
};
