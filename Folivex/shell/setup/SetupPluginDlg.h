#pragma once
// CSetupPluginDlg, the page "插件": installs and removes the browser capture
// add-in and the word-processor add-in at once. A group whose library is not
// in the program folder cannot be used: its buttons are off.

#include "Folivex/ui/SetupPage.h"

class CSetupPluginDlg : public CSetupPage {
 public:
  static constexpr int kInstallWordId = 1211;
  static constexpr int kInstallIEId = 1212;
  static constexpr int kUninstallIEId = 1213;
  static constexpr int kUninstallWordId = 1214;

  CSetupPluginDlg(wxWindow* parent, HWND notify);

  void OnInstallWordAddin();
  void OnUninstallWordAddin();
  void OnInstallIEAddin();
  void OnUninstallIEAddin();
};
