/*
 * Creates the literature page's two panes and returns them as plain wxWindow pointers; the parent
 * window deletes them with its other children.
 */
#include "Folivex/library/LibraryPage.h"

#include "Folivex/library/LIFolderView.h"
#include "Folivex/library/LIReportWnd.h"

wxWindow* CreateLiteratureFolderTree(wxWindow* parent, wxWindowID id, Platform::Profile profile) {
  return new CLIFolderView(parent, id, std::move(profile));
}

wxWindow* CreateLiteratureList(wxWindow* parent, wxWindowID id, Platform::Profile profile) {
  return new CLIReportWnd(parent, id, std::move(profile));
}
