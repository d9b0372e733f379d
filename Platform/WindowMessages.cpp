#include "Platform/WindowMessages.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/thread.h>

namespace Platform {
namespace {

// A message sent from another thread, shared by the waiting sender and the
// user-interface thread.
struct SendState {
  enum class Stage { Queued, Running, Done, Cancelled };
  std::mutex mutex;
  std::condition_variable changed;
  Stage stage = Stage::Queued;
  LRESULT result = 0;
};

struct QueuedMessage {
  HWND target;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::shared_ptr<SendState> send;  // null for a posted message
};

struct Tables {
  std::mutex mutex;  // taken before any SendState's mutex
  std::uint64_t nextId = 1;
  std::unordered_map<std::uint64_t, MessageTarget*> targets;
  std::map<int, HWND> registered;
  std::deque<QueuedMessage> queue;
  bool open = true;
};

// Never destroyed: targets that live in static objects end after the
// program's other statics, and must still find the tables.
Tables& State() {
  static Tables* tables = new Tables;
  return *tables;
}

// The handler whose queued calls wake the user-interface thread; its own
// event queue is thread-safe. Never destroyed for the same reason.
wxEvtHandler& Waker() {
  static wxEvtHandler* handler = new wxEvtHandler;
  return *handler;
}

bool UiThreadRunning() { return wxAppConsole::GetInstance() != nullptr; }

void Finish(SendState& send, SendState::Stage stage, LRESULT result) {
  std::lock_guard lock(send.mutex);
  send.stage = stage;
  send.result = result;
  send.changed.notify_all();
}

void DrainQueue();

std::atomic<MessageFailureReporter> failureReporter{nullptr};

void ReportFailure(UINT message, const std::exception* error) {
  if (const MessageFailureReporter reporter = failureReporter.load()) {
    reporter(message, error);
    return;
  }
  std::fprintf(stderr, "message 0x%04X: %s\n", static_cast<unsigned>(message),
               error ? error->what() : "an exception of no standard type");
}

// Called with the tables locked.
void Enqueue(Tables& state, QueuedMessage message) {
  state.queue.push_back(std::move(message));
  Waker().CallAfter(&DrainQueue);
}

}  // namespace

struct MessageDelivery {
  static LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageTarget* target = nullptr;
    {
      auto& state = State();
      std::lock_guard lock(state.mutex);
      auto it = state.targets.find(hwnd.Id());
      if (it == state.targets.end()) return 0;
      target = it->second;
    }
    // Targets are destroyed on this thread only, so it cannot end in between.
    try {
      return target->WindowProc(message, wParam, lParam);
    } catch (const std::exception& error) {
      ReportFailure(message, &error);
    } catch (...) {
      ReportFailure(message, nullptr);
    }
    return 0;
  }
};

namespace {

// Runs the messages that were waiting when it started; later ones have their
// own wake-up call, so a target that keeps posting to itself cannot keep the
// event loop from its other work.
void DrainQueue() {
  auto& state = State();
  size_t count;
  {
    std::lock_guard lock(state.mutex);
    count = state.queue.size();
  }
  for (; count > 0; --count) {
    QueuedMessage item;
    {
      std::lock_guard lock(state.mutex);
      if (state.queue.empty()) return;
      item = std::move(state.queue.front());
      state.queue.pop_front();
      // Once taken from the queue, a shutdown no longer cancels it: the
      // sender waits for the result, whose lParam may point to its stack.
      if (item.send) {
        std::lock_guard sendLock(item.send->mutex);
        item.send->stage = SendState::Stage::Running;
      }
    }
    LRESULT result = MessageDelivery::Deliver(item.target, item.message, item.wParam, item.lParam);
    if (item.send) Finish(*item.send, SendState::Stage::Done, result);
  }
}

}  // namespace

MessageTarget::MessageTarget() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  hwnd_ = HWND(state.nextId++);
  state.targets.emplace(hwnd_.Id(), this);
}

MessageTarget::~MessageTarget() { Detach(); }

void MessageTarget::Detach() {
  if (!hwnd_) return;
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.targets.erase(hwnd_.Id());
  std::erase_if(state.registered, [this](const auto& entry) { return entry.second == hwnd_; });
  hwnd_ = nullptr;
}

void DispatchPendingMessages() {
  if (UiThreadRunning() && wxThread::IsMain()) DrainQueue();
}

void ShutdownMessageQueue() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.open = false;
  for (auto& item : state.queue)
    if (item.send) Finish(*item.send, SendState::Stage::Cancelled, 0);
  state.queue.clear();
}

void SetMessageFailureReporter(MessageFailureReporter reporter) { failureReporter = reporter; }

void RestartMessageQueue() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.open = true;
}

}  // namespace Platform

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace Platform;
  if (!hwnd || !UiThreadRunning()) return 0;
  if (wxThread::IsMain()) return MessageDelivery::Deliver(hwnd, message, wParam, lParam);

  auto send = std::make_shared<SendState>();
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.open || !state.targets.contains(hwnd.Id())) return 0;
    Enqueue(state, {hwnd, message, wParam, lParam, send});
  }
  std::unique_lock lock(send->mutex);
  send->changed.wait(lock, [&] {
    return send->stage == SendState::Stage::Done || send->stage == SendState::Stage::Cancelled;
  });
  return send->result;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace Platform;
  if (!hwnd || !UiThreadRunning()) return false;
  auto& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.open || !state.targets.contains(hwnd.Id())) return false;
  Enqueue(state, {hwnd, message, wParam, lParam, nullptr});
  return true;
}

bool IsWindow(HWND hwnd) {
  auto& state = Platform::State();
  std::lock_guard lock(state.mutex);
  return hwnd && state.targets.contains(hwnd.Id());
}

void RegisterWindow(int number, HWND hwnd) {
  auto& state = Platform::State();
  std::lock_guard lock(state.mutex);
  if (hwnd && state.targets.contains(hwnd.Id()))
    state.registered[number] = hwnd;
  else
    state.registered.erase(number);
}

HWND GetRegisteredWindow(int number) {
  auto& state = Platform::State();
  std::lock_guard lock(state.mutex);
  auto it = state.registered.find(number);
  return it == state.registered.end() ? HWND() : it->second;
}
