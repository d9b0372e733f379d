#pragma once
// CSetupNormalDlg, the page "常规": the program's three shortcuts, the switch
// for detecting upgrade information, the period of the portal window (kept
// in its own "DawnLeaflet.ini") and a button that starts the updater now.

#include "Folivex/shell/setup/DesktopShortcuts.h"
#include "Folivex/ui/SetupPage.h"

class wxCheckBox;
class wxChoice;

class CSetupNormalDlg : public CSetupPage {
 public:
  static constexpr int kStartWithSessionId = 1144;
  static constexpr int kDesktopId = 1120;
  static constexpr int kApplicationsId = 1121;
  static constexpr int kAutoDetectId = 1122;
  static constexpr int kPeriodId = 1225;
  static constexpr int kCheckNowId = 1151;

  CSetupNormalDlg(wxWindow* parent, HWND notify);

  SaveResult Save() override;
  void OnCheckNow();

 private:
  CDesktopShortcuts shortcuts_;
  wxCheckBox* boxes_[4] = {};
  wxChoice* period_ = nullptr;
};
