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

  enum class SaveResult {
    kStored,      // stored, or nothing to store (pages that act at once)
    kRefused,     // the page refused its values and has said why
    kNotWritten,  // a settings file could not be written; the window says so
  };
  // Writes the page's values.
  virtual SaveResult Save() { return SaveResult::kStored; }

 protected:
  void NotifyChanged();
  HWND NotifyTarget() const { return notify_; }

 private:
  void OnCharHook(wxKeyEvent& event);

  HWND notify_;
  bool swallowReturn_;
};
