#include "Folivex/core/LeaveRecord.h"

#include "Folivex/core/WindowNumbers.h"
#include "Platform/WindowMessages.h"

bool MayLeaveShownRecord(WPARAM question) {
  // The editor first: its record is what the note windows store their note
  // into, so a record saved here is the one the note's save goes to.
  // A close that cannot be cancelled asks every window all the same: a
  // failed save of the record must not drop the note unasked.
  bool safe = true;
  for (const int number : {WindowNumbers::EditHtmView, WindowNumbers::NoteWnd, WindowNumbers::NoteDlg}) {
    const HWND window = GetRegisteredWindow(number);
    if (window && SendMessage(window, WM_CAN_LEAVE_RECORD, question, 0) == 0) {
      safe = false;
      if (question != kLeaveClosingForced) return false;
    }
  }
  return safe;
}
