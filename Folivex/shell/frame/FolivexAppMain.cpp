// The Folivex program: the application object runs inside wxWidgets' own.
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>

#include "Folivex/shell/frame/FolivexApp.h"
#include "Folivex/ui/AssertTrace.h"
#include "Folivex/ui/ExceptionBox.h"
#include "Folivex/ui/ToolkitTexts.h"
#include "Platform/PrivateTempFolder.h"
#include "Platform/UserFolders.h"
#include "SRC/PageScript.h"
#include "SRC/WebViewDrawing.h"

namespace {

class CFolivexWxApp : public CPageScriptApp {
 public:
  bool OnInit() override {
    // The private folders a run that was killed left behind; those of a
    // running program stay.
    SweepPrivateTempFolders();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i].utf8_string());
    if (app_.InitInstance(arguments)) return true;
    app_.ExitInstance();
    return false;
  }

  // Keys of the record editor's page are offered to the editor first.
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_KEY_DOWN && app_.PreTranslateMessage(static_cast<wxKeyEvent&>(event)))
      return Event_Processed;
    return Event_Skip;
  }

  // A failure that escaped an event handler is reported and, where it is of
  // a known kind, the program goes on.
  bool OnExceptionInMainLoop() override { return ReportExceptionInMainLoop(); }
  void OnUnhandledException() override { ReportExceptionInMainLoop(); }

  int OnExit() override {
    app_.ExitInstance();
    return wxApp::OnExit();
  }

 private:
  CFolivexApp app_;
};

}  // namespace

int main(int argc, char** argv) {
  // Before wxWidgets starts: in the C locale Chinese narrow strings become
  // empty.
  std::setlocale(LC_ALL, "C.UTF-8");
  // The program speaks Chinese whatever the system's language, the
  // toolkit's own dialogs included.
  ChooseChineseMessageCatalogues();
  // The toolkit and the web views' data and cache follow the user's folders
  // as this program finds them (a relative variable is none).
  Platform::SetBaseFolderVariables();
  ChooseWebViewDrawing();
  InstallAssertTrace();
  wxApp::SetInstance(new CFolivexWxApp());
  return wxEntry(argc, argv);
}
