#include "Folivex/recordview/pane/LowRightWnd.h"

#include <wx/sizer.h>

#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"

CLowRightWnd::CLowRightWnd(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::LowRightWnd, [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }) {
  tabsView_ = new CLowRightTabsView(this, kTabsViewId);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tabsView_, 1, wxEXPAND);
  SetSizer(sizer);
}
