#include "Folivex/ui/controls/GenSetupPageDlg.h"

CGenSetupPageDlg::CGenSetupPageDlg(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
  SetBackgroundColour(wxColour(kBackground[0], kBackground[1], kBackground[2]));
  // Children (static texts among them) inherit the page's background.
  SetBackgroundStyle(wxBG_STYLE_COLOUR);
}
