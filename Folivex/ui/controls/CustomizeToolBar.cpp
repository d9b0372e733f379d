/*
 * Sets the minimum sizes of the controls at a toolbar's first two positions each time the bar is
 * realized.
 */
#include "Folivex/ui/controls/CustomizeToolBar.h"

#include <wx/control.h>

CCustomizeToolBar::CCustomizeToolBar(wxWindow* parent, wxWindowID id)
    : wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_TEXT) {}

bool CCustomizeToolBar::Realize() {
  const bool done = wxToolBar::Realize();
  // Runs after the base class has laid out the tools, whether or not that succeeded; the base
  // result is returned unchanged.
  AdjustControls();
  return done;
}

void CCustomizeToolBar::AdjustControls() {
  const wxSize sizes[] = {wxSize(48, 16), wxSize(32, 16)};
  for (size_t i = 0; i < GetToolsCount() && i < 5; ++i) {
    const wxToolBarToolBase* tool = GetToolByPos(static_cast<int>(i));
    if (!tool) continue;
    if (i < 2) {
      if (wxControl* control = tool->GetControl()) control->SetMinSize(sizes[i]);
    }
  }
}
