#pragma once
// CWorkTipBox: the picture with a centred white text that the main frame
// shows for a moment when a background task starts ("后台开始进行全文下载...").
// It is modal, runs on its caller's stack, and closes itself after 1200 ms.

#include <string>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/timer.h>

class CWorkTipBox : public wxDialog {
 public:
  static constexpr int kShowMs = 1200;

  // Owned by the application's main window (or none).
  explicit CWorkTipBox(const std::string& text, wxWindow* owner);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnTimer(wxTimerEvent& event);

  wxString text_;
  wxBitmap picture_;
  wxTimer timer_;
};
