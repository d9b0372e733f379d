#pragma once
// Finding a window the program made, by its class, as window tests do when
// the program keeps no pointer to it.

#include <wx/window.h>

namespace Folivex::Test {

// The first window below `window` of type T, depth first.
template <class T>
T* FindDescendant(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child)) return found;
    if (T* found = FindDescendant<T>(child)) return found;
  }
  return nullptr;
}

}  // namespace Folivex::Test
