#pragma once
// The windows of the literature page that the main frame places: the folder
// tree in the left pane's folder page and the literature list in the upper
// right window's list view. The record pane below the list is the frame's.

#include "Platform/Profile.h"

#include <wx/defs.h>

class wxWindow;

// CLIFolderView, window 17. The profile keeps the selected node.
wxWindow* CreateLiteratureFolderTree(wxWindow* parent, wxWindowID id, Platform::Profile profile);
// CLIReportWnd, window 30. The profile keeps the number column's width and
// holds the colour theme.
wxWindow* CreateLiteratureList(wxWindow* parent, wxWindowID id, Platform::Profile profile);
