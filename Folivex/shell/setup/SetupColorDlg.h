#pragma once
// CSetupColorDlg, the page "颜色显示": the seven colours of the literature
// list as swatches.

#include "Folivex/ui/SetupPage.h"

class CColorLabel;

class CSetupColorDlg : public CSetupPage {
 public:
  static constexpr int kFirstSwatchId = 1131;  // 1131-1137, in the field order
  static constexpr int kDefaultsId = 1126;

  CSetupColorDlg(wxWindow* parent, HWND notify);
  SaveResult Save() override;
  CColorLabel* Swatch(int i) const { return swatches_[i]; }

 private:
  CColorLabel* swatches_[7] = {};
};
