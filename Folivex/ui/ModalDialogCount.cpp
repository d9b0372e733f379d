#include "Folivex/ui/ModalDialogCount.h"

CModalDialogCount& CModalDialogCount::Instance() {
  static CModalDialogCount* instance = [] {
    auto* counter = new CModalDialogCount;
    counter->Register();
    return counter;
  }();
  return *instance;
}

CModalDialogCount::CModalDialogCount() = default;

CModalDialogCount::Clock::duration CModalDialogCount::ModalTime() const {
  return count_ > 0 ? closedTime_ + (Clock::now() - openedAt_) : closedTime_;
}

int CModalDialogCount::Enter(wxDialog*) {
  if (count_++ == 0) openedAt_ = Clock::now();
  return wxID_NONE;
}

void CModalDialogCount::Exit(wxDialog*) {
  if (count_ == 0) return;
  if (--count_ == 0) closedTime_ += Clock::now() - openedAt_;
}
