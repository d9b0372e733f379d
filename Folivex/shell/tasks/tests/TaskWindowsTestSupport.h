#pragma once
// Helpers of the task-window tests: waiting while events run, pictures of a
// window for the build's screenshot folder, a program folder with the tip's
// pictures, and a main frame that records what it is sent.

#include "Folivex/core/WindowNumbers.h"
#include "Folivex/ui/EventPump.h"
#include "Platform/WindowMessages.h"
#include "tests/support/EventWait.h"
#include "tests/support/PaintWait.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

namespace TaskWindowsTest {

inline bool WaitUntil(const std::function<bool()>& done) {
  DispatchEventsUntil(done, EventClock::now() + Folivex::Test::WaitDeadline());
  return done();
}

inline void SaveScreenshot(wxWindow* window, const std::string& name) {
  window->Raise();
  // A fresh window is drawn once the display maps it: wait for that.
  EXPECT_TRUE(Folivex::Test::WaitForPaint(window)) << name;
  EXPECT_FALSE(Folivex::Test::SaveScreenArea(window->GetScreenRect(), name).empty()) << name;
}

struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Stands where the main frame stands (window 9) and keeps what reaches it.
class FrameStandIn : public Platform::MessageTarget {
 public:
  FrameStandIn() { RegisterWindow(WindowNumbers::MainFrame, GetSafeHwnd()); }
  ~FrameStandIn() override { RegisterWindow(WindowNumbers::MainFrame, HWND()); }
  std::vector<Message> received;
  std::function<LRESULT(UINT, WPARAM, LPARAM)> handler;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back({message, wParam, lParam});
    return handler ? handler(message, wParam, lParam) : 0;
  }
};

}  // namespace TaskWindowsTest
