#include "Folivex/library/views/ClipboardOffers.h"

namespace {
// Half a second keeps the paste state current to the user's eye without a
// question at every idle time.
constexpr auto kFresh = std::chrono::milliseconds(500);
}  // namespace

ClipboardOffers& ClipboardOffers::Shared() {
  // Never destroyed: an answer may still be on its way when the windows
  // close, and its sink must be there to take it.
  static ClipboardOffers* shared = new ClipboardOffers;
  return *shared;
}

ClipboardOffers::ClipboardOffers() {
  sink_.Bind(wxEVT_CLIPBOARD_CHANGED,
             [this](wxClipboardEvent& event) { answer_ = std::make_unique<wxClipboardEvent>(event); });
}

bool ClipboardOffers::Offers(const wxDataFormat& format) {
  const auto now = std::chrono::steady_clock::now();
  // The clipboard takes one question at a time: when another window's is
  // still out, this one goes out at the next pass.
  if (now - askedAt_ >= kFresh && wxTheClipboard->IsSupportedAsync(&sink_)) askedAt_ = now;
  return answer_ && answer_->SupportsFormat(format);
}

void ClipboardOffers::Forget() { askedAt_ = {}; }
