#pragma once
// The feed page's dialogs belong to the tree, a narrow pane at the window's
// left edge: centred on it they stand half outside the main window. They
// are centred on the main window instead.

class wxTopLevelWindow;

void CentreOnMainWindow(wxTopLevelWindow* dialog);
