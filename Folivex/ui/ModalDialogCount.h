#pragma once
// How many modal dialogs of the program are open, and for how long one has
// been. On GTK a frame stays enabled while a modal dialog runs, so "is the
// program busy with the user" is answered by counting: every modal dialog
// (the program's own, the message boxes, the file choosers) passes the
// toolkit's modal-dialog hook on its way in and out.
//
// The splash uses the time: a question asked during start-up must not use
// up the splash's display time while the user reads it.
//
// A hook called after this one may answer a dialog before it shows; the
// toolkit then never reports its end. Such a dialog is let go as soon as it
// is found not running, and its moment adds no time.

#include <chrono>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

class CModalDialogCount : public wxModalDialogHook {
 public:
  using Clock = std::chrono::steady_clock;

  // The process's counter, registered with the toolkit on first use.
  static CModalDialogCount& Instance();

  int Count() const;
  // The total time during which at least one modal dialog was open, the
  // current one included.
  Clock::duration ModalTime() const;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  CModalDialogCount();
  // Lets go of the dialogs that are gone or were never shown.
  void ForgetUnshown() const;

  mutable std::vector<wxWeakRef<wxDialog>> open_;
  Clock::time_point openedAt_{};
  Clock::duration closedTime_{};
};
