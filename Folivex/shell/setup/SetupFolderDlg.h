#pragma once
// CSetupFolderDlg, the page "文件夹显示": which special folders the folder
// tree shows. The four entries under "常用文件夹" are off while it is off,
// and keep their states.

#include "Folivex/ui/SetupPage.h"

class wxCheckBox;

class CSetupFolderDlg : public CSetupPage {
 public:
  // Root, Import, Modify, Read, Update, Search, Recycle.
  static constexpr int kIds[7] = {1189, 1190, 1145, 1146, 1147, 1191, 1192};

  CSetupFolderDlg(wxWindow* parent, HWND notify);
  SaveResult Save() override;

 private:
  void EnableEntries();
  wxCheckBox* boxes_[7] = {};
};
