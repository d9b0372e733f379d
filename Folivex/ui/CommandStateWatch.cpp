#include "Folivex/ui/CommandStateWatch.h"

#include <wx/app.h>
#include <wx/event.h>

#include "Folivex/ui/CommandRouting.h"

CommandStateWatch::CommandStateWatch() { wxEvtHandler::AddFilter(this); }

CommandStateWatch::~CommandStateWatch() { wxEvtHandler::RemoveFilter(this); }

bool CommandStateWatch::IsQuiet(wxEventType type) {
  return type == wxEVT_IDLE || type == wxEVT_UPDATE_UI || type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND ||
         type == wxEVT_NC_PAINT || type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW ||
         type == wxEVT_LEAVE_WINDOW || type == wxEVT_SET_CURSOR ||
         // Where a window stands is no command's concern. A window that
         // follows another (a tip beside the frame) moves with each of its
         // moves, which must not make every state be asked again.
         type == wxEVT_MOVE || type == wxEVT_MOVING || type == wxEVT_MOVE_START || type == wxEVT_MOVE_END;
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
