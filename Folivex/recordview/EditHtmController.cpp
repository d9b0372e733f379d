/*
 * Keeps the record being edited and one that waits while the view is hidden; LoadRecord either
 * parks a record or makes it current, and OnShown turns the parked one into the current one.
 */
#include "Folivex/recordview/EditHtmController.h"

#include "FolIO/ILIRecord.h"
#include "Folivex/recordview/IHtmlEditorControl.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"

namespace {

bool IsNewRecord(ILIRecord* record) {
  VARIANT_BOOL isNew = VARIANT_FALSE;
  ThrowIfFailed(record->IsNew(&isNew), ILIRecord::kIID);
  return isNew != VARIANT_FALSE;
}

std::int32_t StoredId(ILIRecord* record) {
  if (!record || IsNewRecord(record)) return 0;
  Variant id;
  ThrowIfFailed(record->GetField(Variant(std::int32_t{0}), &id), ILIRecord::kIID);
  return id.ToInt32().value_or(0);
}

}  // namespace

CEditHtmController::CEditHtmController(IHtmlEditorControl* control, IEditHtmViewHost& host)
    : control_(control), host_(host) {}

CEditHtmController::~CEditHtmController() = default;

std::int32_t CEditHtmController::GetCurrentRecordId() const { return StoredId(current_); }

std::int32_t CEditHtmController::GetShownRecordId() const {
  return pending_ ? StoredId(pendingRecord_) : StoredId(current_);
}

void CEditHtmController::LoadRecord(ILIRecord* record, bool defer) {
  // A null record can wait too, so pending_ and not the pointer tells whether one does.
  if (defer) {
    pendingRecord_ = record;
    pending_ = true;
    return;
  }
  pendingRecord_ = nullptr;
  pending_ = false;
  current_ = record;
}

void CEditHtmController::OnShown() {
  if (!pending_) return;
  // Holds its own reference: LoadRecord clears pendingRecord_ before it stores the record, which
  // could otherwise release it in between.
  CComPtr<ILIRecord> record = pendingRecord_;
  LoadRecord(record, false);
}
