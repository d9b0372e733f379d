#include "tests/support/PaintWait.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <string>

#include "tests/support/EventWait.h"

namespace Folivex::Test {

namespace {

void CountFrame(GdkFrameClock*, gpointer frames) { ++*static_cast<int*>(frames); }

}  // namespace

::testing::AssertionResult WaitForPaint(wxWindow* window) {
  wxWindow* top = wxGetTopLevelParent(window);
  if (!top) return ::testing::AssertionFailure() << "a paint of a window without a top-level window";
  const std::string name = top->GetName().utf8_string() + " \"" + top->GetLabel().utf8_string() + "\"";
  // A frame clock belongs to a realized window; a window that is not yet up
  // has nothing to paint with.
  auto realized = WaitFor([&] { return top->IsShownOnScreen() && gtk_widget_get_window(top->GetHandle()); },
                          "the window " + name + " to be shown before its paint");
  if (!realized) return realized;
  GdkWindow* gdk = gtk_widget_get_window(top->GetHandle());
  GdkDisplay* display = gdk_window_get_display(gdk);
  // The window may close while the events run (a dialog that ends itself):
  // then there is no frame to wait for, and its clock may go with it.
  const wxWeakRef<wxWindow> alive(top);
  GdkFrameClock* clock = GDK_FRAME_CLOCK(g_object_ref(gdk_window_get_frame_clock(gdk)));
  int frames = 0;
  const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(CountFrame), &frames);
  window->Refresh();
  const auto closed = [&] { return !alive || !alive->IsShownOnScreen(); };
  auto painted = WaitFor([&] { return frames > 0 || closed(); }, "a paint of " + name,
                         [&] { return std::string(closed() ? "closed" : "shown") + ", no frame drawn"; });
  g_signal_handler_disconnect(clock, handler);
  g_object_unref(clock);
  if (painted && frames == 0) return ::testing::AssertionFailure() << "the window " << name << " closed before its paint";
  // The drawing is done by the display server, in the order of its requests.
  gdk_display_sync(display);
  return painted;
}

::testing::AssertionResult DispatchInput() {
  // A round trip to the display: the events the input caused are queued to
  // the program by then, and the event loop runs them before a later queued event.
  gdk_display_sync(gdk_display_get_default());
  return DispatchQueued();
}

::testing::AssertionResult ClickOnScreen(const wxPoint& screen, int button) {
  wxUIActionSimulator mouse;
  mouse.MouseMove(screen);
  // The press goes where the pointer stands once the move is handled.
  if (auto moved = DispatchInput(); !moved) return moved;
  mouse.MouseClick(button);
  return DispatchInput();
}

}  // namespace Folivex::Test
