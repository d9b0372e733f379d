#include "Folivex/ui/ExceptionBox.h"

#include <wx/app.h>
#include <wx/thread.h>

#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"

bool InstallTraceExceptionHandler() { return SetTraceExceptionHandler(&ShowExceptionBox); }

void ShowExceptionBox(const std::string& text, wxWindow* owner) {
  if (!wxTheApp) return;
  if (!wxIsMainThread()) {
    wxTheApp->CallAfter([text] { ShowExceptionBox(text, nullptr); });
    return;
  }
  const std::string caption = owner ? "Exception" : wxTheApp->GetAppDisplayName().utf8_string();
  ShowMessageBox("", text, "", owner, caption, MB_OK | MB_ICONERROR);
}
