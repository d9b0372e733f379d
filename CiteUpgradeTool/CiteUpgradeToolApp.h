#pragma once
// CCiteUpgradeToolApp: the upgrade tool's start. It shows the upgrade dialog
// modally as the program's one window; the program ends when it closes.

class CCiteUpgradeToolApp {
 public:
  // Runs the dialog; returns when it was closed.
  void InitInstance();
};
