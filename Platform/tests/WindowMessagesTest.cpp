// The window-message layer without a display: sends, posts, workers waiting
// for the user-interface thread, and handles that outlive their targets.
#include "Platform/WindowMessages.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <gtest/gtest.h>

namespace {

constexpr UINT WM_TEST = WM_USER + 129;

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::thread::id thread;
};

class FakeTarget : public Platform::MessageTarget {
 public:
  std::vector<Received> received;
  std::function<LRESULT(UINT, WPARAM, LPARAM)> reply = [](UINT, WPARAM w, LPARAM l) { return LRESULT(w) + l; };

  void End() { Detach(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back({message, wParam, lParam, std::this_thread::get_id()});
    return reply(message, wParam, lParam);
  }
};

class WindowMessages : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(wxInitialize()); }
  static void TearDownTestSuite() { wxUninitialize(); }
  void SetUp() override {
    // Wake-up calls left by earlier tests find an empty queue; clear them so
    // that HasPendingEvents tells about this test only.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
  }
  void TearDown() override {
    Platform::DispatchPendingMessages();
    Platform::RestartMessageQueue();
  }

  // Runs posted messages until `done` holds; a hang fails by the test's time-out.
  template <class Done>
  static void PumpUntil(Done done) {
    while (!done()) {
      Platform::DispatchPendingMessages();
      std::this_thread::yield();
    }
  }

  const std::thread::id ui_ = std::this_thread::get_id();
};

TEST_F(WindowMessages, SendOnUiThreadIsHandledAtOnce) {
  FakeTarget target;
  EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_TEST, 40, 2), 42);
  ASSERT_EQ(target.received.size(), 1u);
  EXPECT_EQ(target.received[0].message, WM_TEST);
}

TEST_F(WindowMessages, PostWaitsForTheQueueAndKeepsOrder) {
  FakeTarget target;
  for (WPARAM i = 1; i <= 3; ++i) EXPECT_TRUE(PostMessage(target.GetSafeHwnd(), WM_TEST, i, 0));
  EXPECT_TRUE(target.received.empty());
  Platform::DispatchPendingMessages();
  ASSERT_EQ(target.received.size(), 3u);
  for (WPARAM i = 0; i < 3; ++i) EXPECT_EQ(target.received[i].wParam, i + 1);
}

TEST_F(WindowMessages, WorkerSendWaitsForUiThread) {
  FakeTarget target;
  // The lParam points to the worker's stack, as a request block does.
  target.reply = [](UINT, WPARAM, LPARAM l) {
    *reinterpret_cast<int*>(l) = 17;
    return LRESULT(1);
  };
  std::atomic<bool> done{false};
  LRESULT result = 0;
  int answer = 0;
  std::thread worker([&] {
    int onStack = 0;
    result = SendMessage(target.GetSafeHwnd(), WM_TEST, 0, reinterpret_cast<LPARAM>(&onStack));
    answer = onStack;
    done = true;
  });
  PumpUntil([&] { return done.load(); });
  worker.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(answer, 17);
  ASSERT_EQ(target.received.size(), 1u);
  EXPECT_EQ(target.received[0].thread, ui_);
}

// A handler's failure ends at the delivery, for each message on its own:
// sent on the user-interface thread, sent by a worker (which must not wait
// for ever) and posted; the messages after it are still delivered.
TEST_F(WindowMessages, AFailingHandlerIsReportedPerMessage) {
  static std::vector<std::string> reported;
  reported.clear();
  Platform::SetMessageFailureReporter(
      [](UINT, const std::exception* error) { reported.push_back(error ? error->what() : "?"); });
  FakeTarget target;
  target.reply = [](UINT, WPARAM w, LPARAM) -> LRESULT {
    if (w == 1) throw std::runtime_error("engine failed");
    if (w == 2) throw 42;
    return 7;
  };
  EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_TEST, 1, 0), 0);
  EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_TEST, 2, 0), 0);
  std::atomic<bool> done{false};
  LRESULT fromWorker = -1;
  std::thread worker([&] {
    fromWorker = SendMessage(target.GetSafeHwnd(), WM_TEST, 1, 0);
    done = true;
  });
  PumpUntil([&] { return done.load(); });
  worker.join();
  EXPECT_EQ(fromWorker, 0);
  EXPECT_TRUE(PostMessage(target.GetSafeHwnd(), WM_TEST, 1, 0));
  EXPECT_TRUE(PostMessage(target.GetSafeHwnd(), WM_TEST, 3, 0));
  Platform::DispatchPendingMessages();
  EXPECT_EQ(target.received.size(), 5u);
  EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_TEST, 3, 0), 7);
  EXPECT_EQ(reported, (std::vector<std::string>{"engine failed", "?", "engine failed", "engine failed"}));
  Platform::SetMessageFailureReporter(nullptr);
}

TEST_F(WindowMessages, RunningEventLoopDeliversWorkerMessages) {
  wxConsoleEventLoop loop;
  FakeTarget target;
  target.reply = [&](UINT message, WPARAM w, LPARAM) {
    if (message == WM_USER + 1) loop.Exit();
    return LRESULT(w * 2);
  };
  LRESULT result = 0;
  std::thread worker([&] {
    result = SendMessage(target.GetSafeHwnd(), WM_TEST, 21, 0);
    PostMessage(target.GetSafeHwnd(), WM_USER + 1, 0, 0);
  });
  loop.Run();
  worker.join();
  EXPECT_EQ(result, 42);
  ASSERT_EQ(target.received.size(), 2u);
  EXPECT_EQ(target.received[0].thread, ui_);
}

TEST_F(WindowMessages, GoneOrNullTargetsGetNothing) {
  auto gone = std::make_unique<FakeTarget>();
  const HWND goneHandle = gone->GetSafeHwnd();
  gone.reset();
  FakeTarget detached;
  const HWND detachedHandle = detached.GetSafeHwnd();
  detached.End();

  struct Case {
    const char* label;
    HWND hwnd;
  } cases[] = {
      {"null", nullptr},
      {"destroyed", goneHandle},
      {"detached", detachedHandle},
      {"never made", HWND(~std::uint64_t(0))},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(IsWindow(c.hwnd)) << c.label;
    EXPECT_EQ(SendMessage(c.hwnd, WM_TEST, 1, 1), 0) << c.label;
    EXPECT_FALSE(PostMessage(c.hwnd, WM_TEST, 1, 1)) << c.label;
    LRESULT fromWorker = -1;
    std::thread([&] { fromWorker = SendMessage(c.hwnd, WM_TEST, 1, 1); }).join();
    EXPECT_EQ(fromWorker, 0) << c.label;
  }
  EXPECT_TRUE(detached.received.empty());
}

TEST_F(WindowMessages, TargetGoneBeforeItsPostedMessageRuns) {
  auto target = std::make_unique<FakeTarget>();
  ASSERT_TRUE(PostMessage(target->GetSafeHwnd(), WM_TEST, 1, 0));
  target.reset();
  Platform::DispatchPendingMessages();  // must not reach the freed object
  FakeTarget later;
  EXPECT_NE(later.GetSafeHwnd(), HWND());
}

TEST_F(WindowMessages, RegistryForgetsGoneWindows) {
  EXPECT_EQ(GetRegisteredWindow(2), HWND());

  auto first = std::make_unique<FakeTarget>();
  RegisterWindow(36, first->GetSafeHwnd());
  EXPECT_EQ(GetRegisteredWindow(36), first->GetSafeHwnd());
  first.reset();
  EXPECT_EQ(GetRegisteredWindow(36), HWND());
  EXPECT_EQ(SendMessage(GetRegisteredWindow(36), WM_TEST, 1, 1), 0);

  // A tab view registers under 7 again when its tab changes; the view shown
  // before stays alive and must not take the entry with it when it goes.
  auto oldView = std::make_unique<FakeTarget>();
  FakeTarget newView;
  RegisterWindow(7, oldView->GetSafeHwnd());
  RegisterWindow(7, newView.GetSafeHwnd());
  oldView.reset();
  EXPECT_EQ(GetRegisteredWindow(7), newView.GetSafeHwnd());
  EXPECT_EQ(SendMessage(GetRegisteredWindow(7), WM_TEST, 2, 3), 5);

  RegisterWindow(7, nullptr);
  EXPECT_EQ(GetRegisteredWindow(7), HWND());
}

TEST_F(WindowMessages, ShutdownReleasesWaitingWorker) {
  FakeTarget target;
  LRESULT result = -1;
  std::thread worker([&] { result = SendMessage(target.GetSafeHwnd(), WM_TEST, 1, 1); });
  // The worker's message is queued once the wake-up call is pending.
  while (!wxAppConsole::GetInstance()->HasPendingEvents()) std::this_thread::yield();
  Platform::ShutdownMessageQueue();
  worker.join();
  EXPECT_EQ(result, 0);

  EXPECT_FALSE(PostMessage(target.GetSafeHwnd(), WM_TEST, 1, 1));
  std::thread([&] { result = SendMessage(target.GetSafeHwnd(), WM_TEST, 1, 1); }).join();
  EXPECT_EQ(result, 0);
  Platform::DispatchPendingMessages();
  EXPECT_TRUE(target.received.empty());

  // On the user-interface thread itself a send still works: windows close
  // after the queue.
  EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_TEST, 1, 1), 2);
  Platform::RestartMessageQueue();
  EXPECT_TRUE(PostMessage(target.GetSafeHwnd(), WM_TEST, 1, 1));
}

}  // namespace
