#include "Folivex/ui/CommandStateWatch.h"

#include <wx/app.h>
#include <wx/event.h>

#include "Folivex/ui/CommandRouting.h"

CommandStateWatch::CommandStateWatch() { wxEvtHandler::AddFilter(this); }

CommandStateWatch::~CommandStateWatch() { wxEvtHandler::RemoveFilter(this); }

bool CommandStateWatch::IsQuiet(wxEventType type) {
  return type == wxEVT_IDLE || type == wxEVT_UPDATE_UI || type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND ||
         type == wxEVT_NC_PAINT || type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW ||
         type == wxEVT_LEAVE_WINDOW || type == wxEVT_SET_CURSOR;
}

int CommandStateWatch::FilterEvent(wxEvent& event) {
  if (!IsQuiet(event.GetEventType())) CommandRouting::StatesChanged();
  return Event_Skip;
}

void CommandStateWatch::SourceChanged() {
  CommandRouting::StatesChanged();
  // A signal handler wakes no idle time of its own.
  wxWakeUpIdle();
}
