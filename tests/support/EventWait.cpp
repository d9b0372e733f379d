/*
 * Keeps the event loop turning on the calling thread while a condition is polled. The waits for a
 * condition and for a fixed span share one loop and differ only in condition and end time; the
 * assertion-returning waits add a message. The window listing joins wxWidgets' list with GTK's,
 * and the cleanup uses it both as its condition and as its failure text, so the two agree.
 */
#include "tests/support/EventWait.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Folivex::Test {

namespace {

// The condition is asked before the clock, so one that already holds succeeds without dispatching
// anything. The end is checked only between turns, so a long handler can overrun it.
bool DispatchUntilTime(const std::function<bool()>& done, std::chrono::steady_clock::time_point end) {
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

}  // namespace

bool DispatchUntil(const std::function<bool()>& done) {
  return DispatchUntilTime(done, std::chrono::steady_clock::now() + WaitDeadline());
}

::testing::AssertionResult WaitFor(const std::function<bool()>& done, const std::string& what,
                                   const std::function<std::string()>& seen) {
  if (DispatchUntil(done)) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "waited " << WaitDeadline().count() << " s for " << what;
  if (seen) failure << "; saw " << seen();
  return failure;
}

::testing::AssertionResult DispatchQueued() {
  // Shared with the queued call, which may still run after a timed-out wait has returned.
  const auto ran = std::make_shared<bool>(false);
  wxTheApp->CallAfter([ran] { *ran = true; });
  return WaitFor([&] { return *ran; }, "the events queued before");
}

std::string WindowsLeft() {
  std::string left;
  const auto add = [&](const std::string& window) { left += (left.empty() ? "" : ", ") + window; };
  std::vector<GtkWidget*> ours;
  for (wxWindow* window : wxTopLevelWindows) {
    // Collected before the visibility check, so that a wxWidgets window skipped below is not
    // listed again as the toolkit's.
    if (GtkWidget* widget = window->GetHandle()) ours.push_back(widget);
    // One already destroyed goes with the next idle time.
    if (window->IsShown() && !wxPendingDelete.Member(window))
      add(wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " \"" + window->GetLabel().utf8_string() +
          "\"");
  }
  GList* windows = gtk_window_list_toplevels();
  for (GList* entry = windows; entry; entry = entry->next) {
    auto* widget = GTK_WIDGET(entry->data);
    if (!gtk_widget_get_visible(widget) || std::ranges::find(ours, widget) != ours.end()) continue;
    const char* title = gtk_window_get_title(GTK_WINDOW(widget));
    add(std::string("the toolkit's ") + G_OBJECT_TYPE_NAME(widget) + " \"" + (title ? title : "") + "\"");
  }
  // Only the list itself is the caller's to free; the widgets stay GTK's.
  g_list_free(windows);
  return left;
}

bool ShownByToolkit(const wxWindow& window) {
  GtkWidget* widget = window.GetHandle();
  return window.IsShown() && widget && gtk_widget_get_visible(widget);
}

::testing::AssertionResult DestroyWindowsLeft() {
  // A window's Destroy may destroy others of the list (its children).
  const std::vector<wxWindow*> windows(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
  // The copy may hold pointers to windows already gone: Find compares the pointer before anything
  // is read through it.
  for (wxWindow* window : windows)
    if (wxTopLevelWindows.Find(window) && window->IsShown() && !wxPendingDelete.Member(window)) window->Destroy();
  return WaitFor([] { return WindowsLeft().empty(); }, "no window left", WindowsLeft);
}

void DispatchFor(std::chrono::milliseconds span) {
  DispatchUntilTime([] { return false; }, std::chrono::steady_clock::now() + span);
}

}  // namespace Folivex::Test
