#include "Folivex/ui/PlaceholderPage.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Folivex/core/PrivateMessages.h"

CPlaceholderPage::CPlaceholderPage(wxWindow* parent, wxWindowID id, const std::string& name, bool shown)
    : name_(name), messages_(this, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  if (!shown) wxPanel::Hide();
  Create(parent, id);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("此处将是：" + name)), 0, wxALL, 12);
  SetSizer(sizer);
}

LRESULT CPlaceholderPage::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == WM_ACTIVATE_PAGE) ++activations_;
  return 0;
}
