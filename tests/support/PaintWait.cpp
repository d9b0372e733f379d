#include "tests/support/PaintWait.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/support/EventWait.h"

namespace Folivex::Test {

namespace {

void CountFrame(GdkFrameClock*, gpointer frames) { ++*static_cast<int*>(frames); }

// Whether the display shows the window: a click through the display lands
// on it only then.
bool Viewable(wxWindow* window) {
  GdkWindow* shown = window->IsShownOnScreen() ? gtk_widget_get_window(window->GetHandle()) : nullptr;
  return shown && gdk_window_is_viewable(shown);
}

// The widget that owns the display's window under the pointer; null over
// another program's window.
GtkWidget* PointedWidget() {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
  gpointer owner = nullptr;
  if (under) gdk_window_get_user_data(under, &owner);
  return owner && GTK_IS_WIDGET(owner) ? GTK_WIDGET(owner) : nullptr;
}

bool UnderPointer(wxWindow* window) {
  GtkWidget* pointed = PointedWidget();
  return pointed && (pointed == window->GetHandle() || gtk_widget_is_ancestor(pointed, window->GetHandle()));
}

std::string WidgetUnderPointer() {
  GtkWidget* pointed = PointedWidget();
  if (!pointed) return "the pointer over no window of the program";
  std::string said = std::string("the pointer over a ") + G_OBJECT_TYPE_NAME(pointed);
  GtkWidget* top = gtk_widget_get_toplevel(pointed);
  if (GTK_IS_WINDOW(top)) {
    const char* title = gtk_window_get_title(GTK_WINDOW(top));
    said += std::string(" in the window \"") + (title ? title : "") + "\"";
  }
  return said;
}

// The mouse presses the program hands to its windows while it lives, and
// whether one reached `target` or a window inside it.
class PressWatch : public wxEventFilter {
 public:
  explicit PressWatch(wxWindow* target) : target_(target) { wxEvtHandler::AddFilter(this); }
  ~PressWatch() override { wxEvtHandler::RemoveFilter(this); }
  PressWatch(const PressWatch&) = delete;
  PressWatch& operator=(const PressWatch&) = delete;

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_LEFT_DOWN && type != wxEVT_RIGHT_DOWN && type != wxEVT_MIDDLE_DOWN) return Event_Skip;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    seen_ += std::string(seen_.empty() ? "" : ", ") +
             wxString(window ? window->GetClassInfo()->GetClassName() : L"?").utf8_string();
    for (; window; window = window->GetParent())
      if (window == target_) reached_ = true;
    return Event_Skip;
  }
  bool Reached() const { return reached_; }
  std::string Seen() const { return seen_.empty() ? "no press reached the program" : "presses reached " + seen_; }

 private:
  wxWindow* target_;
  bool reached_ = false;
  std::string seen_;
};

// A click where the last one was, sooner than the display's double-click
// time after it, makes the toolkit drop the press and report a double
// click: a test's second click waits that time out first.
class ClickSpacing {
 public:
  void Before(const wxPoint& at, int button) {
    GtkSettings* settings = gtk_settings_get_default();
    gint time = 400;
    gint distance = 5;
    if (settings) g_object_get(settings, "gtk-double-click-time", &time, "gtk-double-click-distance", &distance, nullptr);
    const auto since = std::chrono::steady_clock::now() - last_;
    const auto wait = std::chrono::milliseconds(time + 50) - since;
    if (button == button_ && std::abs(at.x - at_.x) <= distance && std::abs(at.y - at_.y) <= distance &&
        wait > std::chrono::milliseconds(0))
      DispatchFor(std::chrono::duration_cast<std::chrono::milliseconds>(wait));
    at_ = at;
    button_ = button;
    last_ = std::chrono::steady_clock::now();
  }

 private:
  wxPoint at_ = wxDefaultPosition;
  int button_ = -1;
  std::chrono::steady_clock::time_point last_;
};

ClickSpacing& Clicks() {
  static ClickSpacing clicks;
  return clicks;
}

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
  Clicks().Before(screen, button);
  mouse.MouseClick(button);
  return DispatchInput();
}

::testing::AssertionResult ClickOnWindow(wxWindow* target, const std::function<wxPoint()>& where,
                                         const std::string& what, int button,
                                         const std::function<bool()>& landed) {
  wxUIActionSimulator mouse;
  wxPoint at = wxDefaultPosition;
  auto pointed = WaitFor(
      [&] {
        const wxPoint now = Viewable(target) ? where() : wxDefaultPosition;
        if (now == wxDefaultPosition || now != at) {
          at = now;
          if (now != wxDefaultPosition) mouse.MouseMove(now);
          return false;
        }
        return UnderPointer(target);
      },
      what + " on the display, under the pointer", [] { return WidgetUnderPointer(); });
  if (!pointed) return pointed;
  Clicks().Before(at, button);
  PressWatch presses(target);
  mouse.MouseClick(button);
  return WaitFor([&] { return landed ? landed() : presses.Reached(); }, "the press on " + what,
                 [&] { return presses.Seen(); });
}

}  // namespace Folivex::Test
