// The auto-update server's program: its single instance and registration
// switches, then the toolkit's start and the server's main loop.
#include <clocale>
#include <string>
#include <vector>

#include <wx/app.h>

#include "FolAtUpd/FolAtUpdApp.h"

wxIMPLEMENT_APP_NO_MAIN(CFolAtUpdApp);

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  CServerInstance instance;
  if (const auto ended = instance.Start(std::vector<std::string>(argv + 1, argv + argc))) return *ended;
  return wxEntry(argc, argv);
}
