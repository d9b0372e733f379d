#pragma once
// Dialogs and message boxes stand in the middle of the window they belong
// to. An owner is often a pane (the folder tree at the main window's left
// edge, a list): a dialog centred on the pane stood half off the main
// window, so the centre is taken from the owner's top-level window, as a
// dialog's owner always is one on the system the program was made for.
// A dialog without an owner belongs to the application's main window.

#include <wx/modalhook.h>

class wxTopLevelWindow;
class wxWindow;

// Centres `window` over the top-level window of `owner` (or, without a shown
// one, the application's top window; or else the screen), kept inside the
// owner's display.
void CentreOverOwner(wxTopLevelWindow* window, wxWindow* owner);

// Every modal dialog that was not placed by its maker (it would open at
// the screen's corner) is centred over its owner on its way in.
class CDialogCentring : public wxModalDialogHook {
 public:
  // The process's hook, registered with the toolkit on first use.
  static CDialogCentring& Instance();

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}

 private:
  CDialogCentring();
};
