#pragma once
// The one "may I leave" rule for whoever leaves the shown record or the whole
// database (the close, the database switch, 新建): every window that holds
// changed work of the record is asked in turn, the record editor (window 4),
// the note pane (window 24) and the note dialog (window 36), each offering
// its changes for saving with WM_CAN_LEAVE_RECORD. The first that keeps the
// user (取消, or a save that did not store) ends the round, before anything
// of the leave is done; a close that cannot be cancelled asks every window.

#include "Folivex/core/PrivateMessages.h"

// True when leaving loses nothing the user wanted kept. `question` names the
// question the windows ask (LeaveRecordQuestion); a window that is not there
// has nothing to keep.
bool MayLeaveShownRecord(WPARAM question);
