#include "CiteUpgradeTool/CiteUpgradeToolApp.h"

#include "CiteUpgradeTool/CiteUpgradeToolDlg.h"

void CCiteUpgradeToolApp::InitInstance() {
  CCiteUpgradeToolDlg dialog(nullptr);
  dialog.ShowModal();
}
