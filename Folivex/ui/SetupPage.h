#pragma once
// A page of the settings window: a child panel that tells the window about
// every change (so that "应用" comes on) and writes its values when the
// window applies. Pages that swallow Return keep Enter from pressing a
// button or closing the window.

#include <wx/panel.h>

#include "Platform/WindowMessages.h"

class CSetupPage : public wxPanel {
 public:
  // `notify`: the window told about changes (the settings window).
  CSetupPage(wxWindow* parent, HWND notify, bool swallowReturn);

  // Writes the page's values; pages that act at once have nothing to write.
  virtual void Save() {}

 protected:
  void NotifyChanged();
  HWND NotifyTarget() const { return notify_; }

 private:
  void OnCharHook(wxKeyEvent& event);

  HWND notify_;
  bool swallowReturn_;
};
