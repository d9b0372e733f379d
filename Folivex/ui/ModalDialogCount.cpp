#include "Folivex/ui/ModalDialogCount.h"

#include <algorithm>

CModalDialogCount& CModalDialogCount::Instance() {
  static CModalDialogCount* instance = [] {
    auto* counter = new CModalDialogCount;
    counter->Register();
    return counter;
  }();
  return *instance;
}

CModalDialogCount::CModalDialogCount() = default;

int CModalDialogCount::Count() const {
  ForgetUnshown();
  return static_cast<int>(open_.size());
}

CModalDialogCount::Clock::duration CModalDialogCount::ModalTime() const {
  ForgetUnshown();
  return open_.empty() ? closedTime_ : closedTime_ + (Clock::now() - openedAt_);
}

void CModalDialogCount::ForgetUnshown() const {
  // Each dialog is asked from the event loop, never between its entry and
  // its start, so one that is not running now never ran.
  std::erase_if(open_, [](const wxWeakRef<wxDialog>& dialog) { return !dialog || !dialog->IsModal(); });
}

int CModalDialogCount::Enter(wxDialog* dialog) {
  ForgetUnshown();
  if (open_.empty()) openedAt_ = Clock::now();
  open_.emplace_back(dialog);
  return wxID_NONE;
}

void CModalDialogCount::Exit(wxDialog* dialog) {
  const auto entered =
      std::find_if(open_.begin(), open_.end(), [dialog](const wxWeakRef<wxDialog>& open) { return open.get() == dialog; });
  if (entered == open_.end()) return;
  open_.erase(entered);
  ForgetUnshown();
  if (open_.empty()) closedTime_ += Clock::now() - openedAt_;
}
