// The auto-update server's program: its single instance and registration
// switches, then the toolkit's start and the server's main loop, or the
// server alone in a session without a display.
#include <clocale>
#include <string>
#include <vector>

#include <wx/app.h>

#include "FolAtUpd/FolAtUpdApp.h"
#include "Platform/UserFolders.h"

wxIMPLEMENT_APP_NO_MAIN(CFolAtUpdApp);

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // The toolkit follows the user's folders as this program finds them.
  Platform::SetBaseFolderVariables();
  CServerInstance instance;
  if (const auto ended = instance.Start(std::vector<std::string>(argv + 1, argv + argc))) return *ended;
  if (!HasDisplay()) return RunHeadlessServer();
  return wxEntry(argc, argv);
}
