#pragma once
// Numbered messages between windows and the threads that report to them.
//
// A message target (a window, or a logic object that stands in for one)
// receives messages through a handle. Handles are numbers that are never
// reused, resolved through a table of live targets, so a handle kept after
// its target is gone is harmless: a message to it, or to a null handle, has no
// effect and gives 0.
//
// SendMessage on the user-interface thread calls the target at once; from any
// other thread it hands the message to the user-interface thread and waits
// for the result, so lParam may point to the sender's stack. PostMessage
// queues the message and returns. Delivery runs through wxWidgets' event
// queue and needs its initialised application object (wxBase is enough); the
// user-interface thread is the one that initialised it.
//
// Windows register under fixed numbers (RegisterWindow) so that other
// subsystems find them (GetRegisteredWindow). An entry goes when its target
// goes: a lookup never returns the handle of a gone window.
//
// The message numbers themselves live with the subsystems that define them.

#include <cstddef>
#include <cstdint>
#include <exception>

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// The first number free for the program's own messages.
constexpr UINT WM_USER = 0x0400;

class HWND {
 public:
  constexpr HWND() = default;
  constexpr HWND(std::nullptr_t) {}
  // A handle from its number (Id()), as another process or a stored value
  // gives it back.
  explicit constexpr HWND(std::uint64_t id) : id_(id) {}

  explicit constexpr operator bool() const { return id_ != 0; }
  constexpr std::uint64_t Id() const { return id_; }
  friend constexpr bool operator==(const HWND&, const HWND&) = default;

 private:
  std::uint64_t id_ = 0;
};

namespace Platform {

struct MessageDelivery;

// Derive from this to receive messages. The handle lives from construction to
// Detach() or destruction. A target must be destroyed on the user-interface
// thread, the only thread that calls WindowProc.
class MessageTarget {
 public:
  MessageTarget();
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  HWND GetSafeHwnd() const { return hwnd_; }

 protected:
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // Ends the handle before the object ends, for a target whose window is
  // destroyed first. Later messages to the handle have no effect.
  void Detach();

 private:
  friend struct MessageDelivery;
  HWND hwnd_;
};

// Runs the messages waiting for the user-interface thread. For that thread
// only, while it waits for a worker that may be sending to it.
void DispatchPendingMessages();

// From now on sends from other threads return 0 at once, waiting ones are
// released with 0 unless their message is already being handled, and posted
// messages are dropped. Called when the user-interface thread stops
// dispatching, so that no worker waits for it for ever.
void ShutdownMessageQueue();
// Opens the queue again for a program that starts its user interface anew;
// messages from before the shutdown stay dropped.
void RestartMessageQueue();

// A failure that a target's WindowProc lets escape ends at the delivery: the
// message gives 0 and the failure goes to the reporter (the application logs
// it), so that one message cannot end the program. Without a reporter it
// goes to standard error. `error` is null for an exception of no standard
// type.
using MessageFailureReporter = void (*)(UINT message, const std::exception* error);
void SetMessageFailureReporter(MessageFailureReporter reporter);

}  // namespace Platform

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// False when the target is gone or null, or the queue is shut down.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Whether the handle names a live target.
bool IsWindow(HWND hwnd);

// Stores the handle under the number, replacing an earlier one. A null or gone
// handle clears the number.
void RegisterWindow(int number, HWND hwnd);
// The live target registered under the number, or null.
HWND GetRegisteredWindow(int number);
