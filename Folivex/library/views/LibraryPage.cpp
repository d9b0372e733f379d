#include "Folivex/library/views/LibraryPage.h"

#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIReportWnd.h"

wxWindow* CreateLiteratureFolderTree(wxWindow* parent, wxWindowID id, Platform::Profile profile) {
  return new CLIFolderView(parent, id, std::move(profile));
}

wxWindow* CreateLiteratureList(wxWindow* parent, wxWindowID id, Platform::Profile profile) {
  return new CLIReportWnd(parent, id, std::move(profile));
}
