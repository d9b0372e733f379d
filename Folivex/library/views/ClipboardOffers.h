// What the clipboard offers, asked without opening it and without waiting.
//
// The list and the folder tree take their paste states when a state may have
// changed (CommandRouting::StateGeneration), also inside the modal loops of
// commands that hold the clipboard open (a paste's message box). Opening it
// again there fails with an assertion, and a waiting question would run the
// event loop inside the update pass. So the clipboard is asked
// asynchronously and its last answer is kept.
//
// The clipboard is a state source of its own: another program, or this one,
// may change it while nothing else happens here. Each change of its owner,
// and each answer, starts a new state generation, so the paste states follow
// it without being asked at every idle time. Where the display does not
// report owner changes, an answer is asked again once it has aged.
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
  ~ClipboardOffers();
  ClipboardOffers(const ClipboardOffers&) = delete;
  ClipboardOffers& operator=(const ClipboardOffers&) = delete;

  // Whether the clipboard offered `format` when it last answered; nothing
  // before its first answer.
  bool Offers(const wxDataFormat& format);
  // The clipboard changed (this program wrote it, or its owner changed): the
  // next question goes out at once, and the states are asked again.
  void Forget();

 private:
  // The display's report of a new owner (a GTK signal handler).
  static void OnOwnerChange(void* clipboard, void* event, void* self);

  // Receives the answers and the owner changes; owned here, so an answer
  // that arrives after its window has gone finds no handler.
  wxEvtHandler sink_;
  std::unique_ptr<wxClipboardEvent> answer_;
  // Whether a question must go out at the next state question: nothing
  // asked yet, or the clipboard changed since the last answer.
  bool stale_ = true;
  // Whether the display reports the clipboard's owner changes; without it
  // an answer is asked again once it has aged.
  bool ownerChangesReported_ = false;
  std::chrono::steady_clock::time_point askedAt_;
};
