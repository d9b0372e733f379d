#pragma once
// CSetupListDlg, the page "列表显示": the optional columns of the literature
// list.

#include "Folivex/ui/SetupPage.h"

class wxCheckBox;

class CSetupListDlg : public CSetupPage {
 public:
  static constexpr int kIds[4] = {1132, 1133, 1047, 1048};  // Num, ReadMark, Abstract, FullText
  static constexpr int kDefaultsId = 1126;

  CSetupListDlg(wxWindow* parent, HWND notify);
  SaveResult Save() override;

 private:
  wxCheckBox* boxes_[4] = {};
};
