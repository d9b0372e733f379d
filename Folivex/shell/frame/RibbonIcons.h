#pragma once
// The pictures of the ribbon's and the quick-access bar's commands: the
// desktop's own icons where one fits the command, otherwise a tile with the
// first character of the command's caption.

#include <wx/bitmap.h>

// `pixels` is 32 for the large ribbon buttons, 16 for the small ones and the
// bars.
wxBitmap RibbonIcon(int commandId, int pixels);

// The picture of a disabled command: the toolkit's own greying leaves grey
// artwork as it was, so a disabled button could not be told from an enabled
// one. This one is grey and mostly see-through.
wxBitmap DisabledRibbonIcon(const wxBitmap& icon);
