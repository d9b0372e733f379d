#pragma once
// Attaches a wxWidgets window to the window-message layer: the window gets a
// handle, optionally its fixed registry number, and its numbered messages go
// to a handler. Usually a member of the window class, so the handle ends with
// the window; when the window is destroyed first, the handle ends then.
//
//   class CLIReportWnd : public wxPanel {
//     Platform::MessageWindow messages_{this, 30, [this](UINT m, WPARAM w, LPARAM l) {
//       return OnMessage(m, w, l); }};
//   };

#include <functional>
#include <optional>

#include <wx/window.h>

#include "Platform/WindowMessages.h"

namespace Platform {

class MessageWindow : public MessageTarget {
 public:
  using Handler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

  MessageWindow(wxWindow* window, Handler handler);
  // Also registers the window under `number` (RegisterWindow).
  MessageWindow(wxWindow* window, int number, Handler handler);
  ~MessageWindow() override;

  // Null once the window is destroyed.
  wxWindow* GetWindow() const { return window_; }

  // The handle of a window attached here, or null: for messages to a parent
  // or to every descendant of a window.
  static HWND FromWindow(const wxWindow* window);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnDestroy(wxWindowDestroyEvent& event);
  void Release();

  wxWindow* window_;
  Handler handler_;
};

}  // namespace Platform
