#pragma once
// CSetupReadMarkDlg, the page "阅读标记设置": the tag meanings and the
// reading time on two tabs. Both write the same record: the tags first,
// then the time over what the tags stored.

#include "Folivex/ui/SetupPage.h"

class CTabPageReadMarkDlg;
class CTabPageReadTimeDlg;
class CXTabCtrl;

class CSetupReadMarkDlg : public CSetupPage {
 public:
  static constexpr int kTabId = 1079;

  CSetupReadMarkDlg(wxWindow* parent, HWND notify);
  SaveResult Save() override;
  CXTabCtrl* Tabs() const { return tabs_; }

 private:
  CXTabCtrl* tabs_ = nullptr;
  CTabPageReadMarkDlg* tags_ = nullptr;
  CTabPageReadTimeDlg* time_ = nullptr;
};
