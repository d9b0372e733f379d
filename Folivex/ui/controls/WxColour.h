#pragma once
// A control's colour (0x00BBGGRR) as the window library's colour.

#include "Folivex/ui/controls/ControlRules.h"

#include <wx/colour.h>

inline wxColour ToWx(ControlRules::Colour c) {
  return wxColour(ControlRules::Red(c), ControlRules::Green(c), ControlRules::Blue(c));
}
