#pragma once
// The plug-in's message boxes: the toolkit's own dialog, so that every box
// is a real dialog of this process whatever the desktop.

#include <string>

class wxWindow;

namespace Perioscan {

// `style` takes the toolkit's wxOK, wxICON_WARNING, ... bits; the answer is
// its wxID_ code.
int ShowPluginMessage(wxWindow* parent, const std::string& text, const std::string& caption, long style);

} // namespace Perioscan
