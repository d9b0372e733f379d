#include "SRC/PageKeyboard.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

namespace {

GtkWidget* Browser(wxWebView* view) { return GTK_WIDGET(view->GetNativeBackend()); }

}  // namespace

CPageKeyboard::CPageKeyboard(wxWebView* view) : view_(view) {
  GtkWidget* frame = view_->GetHandle();
  GtkWidget* browser = Browser(view_);
  // Connected after the toolkit's own handler, which has made the view the
  // focused window by then.
  if (frame != browser)
    g_signal_connect(frame, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<CPageKeyboard*>(self)->OnFrameFocusIn();
                       return FALSE;
                     }),
                     this);
  g_signal_connect(browser, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<CPageKeyboard*>(self)->OnBrowserFocus(true);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(browser, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<CPageKeyboard*>(self)->OnBrowserFocus(false);
                     return FALSE;
                   }),
                   this);
  // Run before the browser's own key handling, which these signals end at.
  for (const char* signal : {"key-press-event", "key-release-event"})
    g_signal_connect(browser, signal, G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer self) -> gboolean {
                       return static_cast<CPageKeyboard*>(self)->OnKey(event);
                     }),
                     this);
  g_signal_connect(browser, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) -> gboolean {
                     // A load cancelled by the next one leaves the keys to
                     // the next page.
                     if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
                       static_cast<CPageKeyboard*>(self)->Release();
                     return FALSE;
                   }),
                   this);
}

CPageKeyboard::~CPageKeyboard() {
  g_signal_handlers_disconnect_by_data(view_->GetHandle(), this);
  g_signal_handlers_disconnect_by_data(Browser(view_), this);
  for (GdkEvent* event : held_) gdk_event_free(event);
}

void CPageKeyboard::OnFrameFocusIn() {
  GtkWidget* browser = Browser(view_);
  if (gtk_widget_has_focus(browser)) return;
  // The frame's losing the focus to its own browser is no focus change of
  // the view's.
  view_->GTKDisableFocusOutEvent();
  gtk_widget_grab_focus(browser);
  view_->GTKEnableFocusOutEvent();
}

void CPageKeyboard::OnBrowserFocus(bool in) {
  // A click into the page gives the browser the focus without the toolkit.
  const bool counted = wxWindow::FindFocus() == view_;
  if (in && !counted)
    view_->GTKHandleFocusIn();
  else if (!in && counted)
    view_->GTKHandleFocusOut();
}

bool CPageKeyboard::OnKey(GdkEvent* event) {
  if (!holding_) return false;
  held_.push_back(gdk_event_copy(event));
  return true;
}

void CPageKeyboard::Release() {
  holding_ = false;
  std::vector<GdkEvent*> keys;
  keys.swap(held_);
  GtkWidget* browser = Browser(view_);
  for (GdkEvent* event : keys) {
    gtk_widget_event(browser, event);
    gdk_event_free(event);
  }
}
