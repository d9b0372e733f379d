#include "Folivex/library/views/ClipboardOffers.h"

#include <gtk/gtk.h>

#include "Folivex/ui/CommandStateWatch.h"

namespace {
// Without owner-change reports, half a second keeps the paste state current
// to the user's eye without a question at every state question.
constexpr auto kFresh = std::chrono::milliseconds(500);

GtkClipboard* SystemClipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

}  // namespace

ClipboardOffers& ClipboardOffers::Shared() {
  // Never destroyed: an answer may still be on its way when the windows
  // close, and its sink must be there to take it.
  static ClipboardOffers* shared = new ClipboardOffers;
  return *shared;
}

ClipboardOffers::ClipboardOffers() {
  sink_.Bind(wxEVT_CLIPBOARD_CHANGED, [this](wxClipboardEvent& event) {
    answer_ = std::make_unique<wxClipboardEvent>(event);
    CommandStateWatch::SourceChanged();
  });
  if (GtkClipboard* clipboard = SystemClipboard()) {
    ownerChangesReported_ = gdk_display_supports_selection_notification(gdk_display_get_default());
    if (ownerChangesReported_) g_signal_connect(clipboard, "owner-change", G_CALLBACK(OnOwnerChange), this);
  }
}

ClipboardOffers::~ClipboardOffers() {
  if (GtkClipboard* clipboard = SystemClipboard()) g_signal_handlers_disconnect_by_data(clipboard, this);
}

void ClipboardOffers::OnOwnerChange(void*, void*, void* self) { static_cast<ClipboardOffers*>(self)->Forget(); }

bool ClipboardOffers::Offers(const wxDataFormat& format) {
  const auto now = std::chrono::steady_clock::now();
  const bool due = stale_ || (!ownerChangesReported_ && now - askedAt_ >= kFresh);
  // The clipboard takes one question at a time: when another window's is
  // still out, this one goes out at the next state question, which that
  // answer's arrival starts.
  if (due && wxTheClipboard->IsSupportedAsync(&sink_)) {
    askedAt_ = now;
    stale_ = false;
  }
  return answer_ && answer_->SupportsFormat(format);
}

void ClipboardOffers::Forget() {
  stale_ = true;
  CommandStateWatch::SourceChanged();
}
