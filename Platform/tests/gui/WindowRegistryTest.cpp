// Real windows on the message layer: a frame registered under its number is
// reachable until it is destroyed, and then quietly gone.
#include <memory>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include "Platform/MessageWindow.h"

namespace {

constexpr UINT WM_SHOW_TEST = WM_USER + 129;
constexpr int kListNumber = 30;

class ListFrame : public wxFrame {
 public:
  ListFrame() : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("文献列表")) {}
  // Counts sent and posted messages alike.
  int posted = 0;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM) {
    // Other messages are answered with 0 and stay out of the count.
    if (message != WM_SHOW_TEST) return 0;
    ++posted;
    return LRESULT(wParam) + 1;
  }
  // As a member it goes when the frame goes, so the captured pointer never outlives the frame.
  Platform::MessageWindow messages_{this, kListNumber,
                                    [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }};
};

TEST(WindowRegistry, FrameReachableUntilDestroyed) {
  auto* frame = new ListFrame;
  frame->Show();
  const HWND hwnd = GetRegisteredWindow(kListNumber);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(Platform::MessageWindow::FromWindow(frame), hwnd);
  EXPECT_EQ(SendMessage(hwnd, WM_SHOW_TEST, 41, 0), 42);

  ASSERT_TRUE(PostMessage(hwnd, WM_SHOW_TEST, 0, 0));
  wxYield();
  // One message was sent and one posted; the posted one ran during the yield.
  EXPECT_EQ(frame->posted, 2);

  frame->Destroy();
  // Destroy only marks a top-level window for deletion; the yield lets it happen. Without it the
  // number could still lead to the frame.
  wxYield();
  EXPECT_EQ(GetRegisteredWindow(kListNumber), HWND());
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SendMessage(hwnd, WM_SHOW_TEST, 41, 0), 0);
  EXPECT_FALSE(PostMessage(hwnd, WM_SHOW_TEST, 0, 0));
}

TEST(WindowRegistry, AdaptorOutlivingItsWindow) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "parent");
  auto* pane = new wxPanel(frame);
  int calls = 0;
  auto adaptor = std::make_unique<Platform::MessageWindow>(pane, 25, [&](UINT, WPARAM, LPARAM) {
    ++calls;
    return LRESULT(1);
  });
  const HWND hwnd = adaptor->GetSafeHwnd();
  EXPECT_EQ(Platform::MessageWindow::FromWindow(pane), hwnd);
  // The lookup is for exactly the given window: a parent does not answer for its child's adaptor.
  EXPECT_EQ(Platform::MessageWindow::FromWindow(frame), HWND());
  EXPECT_EQ(SendMessage(GetRegisteredWindow(25), WM_USER, 0, 0), 1);

  frame->Destroy();  // takes the pane with it
  wxYield();
  // The adaptor is still alive here but has let go of its window, so it holds no dangling pointer.
  EXPECT_EQ(adaptor->GetWindow(), nullptr);
  EXPECT_EQ(GetRegisteredWindow(25), HWND());
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
  adaptor.reset();
  // Only the send before Destroy reached the handler; the one after it returned 0 without a call.
  EXPECT_EQ(calls, 1);
}

}  // namespace
