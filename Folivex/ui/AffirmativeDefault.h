#pragma once
// Return in a dialog answers its OK button, as the user expects of every
// dialog: a dialog whose OK button was never made the default one (the
// service account's password, the "当前账户积分不足" notice) let Return do
// nothing. Every modal dialog passes this hook on its way in; one without a
// default button gets its affirmative button (OK) as the default.

#include <wx/modalhook.h>

class CAffirmativeDefault : public wxModalDialogHook {
 public:
  // The process's hook, registered with the toolkit on first use.
  static CAffirmativeDefault& Instance();

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}

 private:
  CAffirmativeDefault();
};
