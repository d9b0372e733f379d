#pragma once
// The record editor's decisions, without a window: which record is shown or
// waits, what the page is loaded from, when a record is marked read, what a
// save, a flush, a refresh or leaving the record does. CEditHtmView carries
// out what needs a window through IEditHtmViewHost; tests drive this class
// with a control and a host of their own.

#include <cstdint>
#include <string>

#include "Platform/ComPtr.h"

struct ILIRecord;
class IHtmlEditorControl;

// What the view does for the controller.
class IEditHtmViewHost {
 public:
  virtual ~IEditHtmViewHost() = default;

  // Whether the view is shown (a record handed over while hidden waits).
  virtual bool IsViewShown() = 0;
};

class CEditHtmController {
 public:
  CEditHtmController(IHtmlEditorControl* control, IEditHtmViewHost& host);
  ~CEditHtmController();

  ILIRecord* GetCurrentRecord() const { return current_.Get(); }
  ILIRecord* GetPendingRecord() const { return pending_ ? pendingRecord_.Get() : nullptr; }
  bool HasPendingRecord() const { return pending_; }
  // 0 for none or a new record, else the LIID.
  std::int32_t GetCurrentRecordId() const;
  // WM_GET_SHOWN_RECORD_ID: the waiting record when one waits, else the
  // current one.
  std::int32_t GetShownRecordId() const;

  // WM_LOAD_RECORD.
  void LoadRecord(ILIRecord* record, bool defer);
  // The view became visible: a waiting record is shown.
  void OnShown();

  void SetWordNotifyFlag(int flag) { wordNotifyFlag_ = flag; }
  int GetWordNotifyFlag() const { return wordNotifyFlag_; }

 private:
  IHtmlEditorControl* control_;
  IEditHtmViewHost& host_;
  CComPtr<ILIRecord> current_;
  CComPtr<ILIRecord> pendingRecord_;
  bool pending_ = false;
  int wordNotifyFlag_ = 0;
};
