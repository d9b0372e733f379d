// What the clipboard offers, asked without opening it and without waiting.
//
// The list and the folder tree take their paste states at idle time, also
// inside the modal loops of commands that hold the clipboard open (a paste's
// message box). Opening it again there fails with an assertion, and a waiting
// question would run the event loop inside the update pass. So the clipboard
// is asked asynchronously and its last answer is kept; it is asked again once
// that answer has aged, because each answer wakes the idle time that asks.
#pragma once

#include <wx/clipbrd.h>
#include <wx/event.h>

#include <chrono>
#include <memory>

class ClipboardOffers {
 public:
  // The one view the list and the folder tree share: the clipboard answers
  // one question at a time, so two views would take turns and the one whose
  // question lost would offer a stale (or no) answer; the folder menu's
  // "粘贴" was greyed while the list's worked.
  static ClipboardOffers& Shared();

  ClipboardOffers();
  ClipboardOffers(const ClipboardOffers&) = delete;
  ClipboardOffers& operator=(const ClipboardOffers&) = delete;

  // Whether the clipboard offered `format` when it last answered; nothing
  // before its first answer.
  bool Offers(const wxDataFormat& format);
  // This program changed the clipboard: the next question goes out at once.
  void Forget();

 private:
  // Receives the answers; owned here, so an answer that arrives after its
  // window has gone finds no handler.
  wxEvtHandler sink_;
  std::unique_ptr<wxClipboardEvent> answer_;
  std::chrono::steady_clock::time_point askedAt_;
};
