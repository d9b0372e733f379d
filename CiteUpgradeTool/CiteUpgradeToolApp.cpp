#include "CiteUpgradeTool/CiteUpgradeToolApp.h"

#include "CiteUpgradeTool/CiteUpgradeToolDlg.h"

void CCiteUpgradeToolApp::InitInstance() {
  CCiteUpgradeToolDlg dialog(nullptr);  // no owner: the tool's own main window
  dialog.ShowModal();
}
