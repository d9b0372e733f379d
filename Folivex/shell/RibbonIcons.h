#pragma once
// The pictures of the ribbon's and the quick-access bar's commands: the
// desktop's own icons where one fits the command, otherwise a tile with the
// first character of the command's caption.

#include <wx/bitmap.h>

// `pixels` is 32 for the large ribbon buttons, 16 for the small ones and the
// bars.
wxBitmap RibbonIcon(int commandId, int pixels);
