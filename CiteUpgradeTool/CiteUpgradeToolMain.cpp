// The upgrade tool's program: the toolkit's start, then the dialog.
#include <clocale>

#include <wx/app.h>

#include "CiteUpgradeTool/CiteUpgradeToolApp.h"

namespace {

class CiteUpgradeToolProgram : public wxApp {
 public:
  bool OnInit() override {
    std::setlocale(LC_ALL, "");
    return true;
  }
  int OnRun() override {
    CCiteUpgradeToolApp().InitInstance();
    return 0;
  }
};

}  // namespace

wxIMPLEMENT_APP(CiteUpgradeToolProgram);
