#pragma once
// CTabPageReadTimeDlg, the tab "自定义阅读" of the reading-mark page: how long
// a record is shown before it counts as read. A stored time no radio offers
// is kept while no radio is chosen.

#include "Folivex/ui/SetupPage.h"

class wxRadioButton;

class CTabPageReadTimeDlg : public CSetupPage {
 public:
  static constexpr int kIds[6] = {1145, 1144, 1141, 1142, 1143, 1135};

  CTabPageReadTimeDlg(wxWindow* parent, HWND notify);
  SaveResult Save() override;

 private:
  int SelectedPosition() const;
  wxRadioButton* radios_[6] = {};
  wxRadioButton* none_ = nullptr;  // hidden: chosen while no radio offers the stored time
};
