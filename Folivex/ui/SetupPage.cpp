#include "Folivex/ui/SetupPage.h"

#include "Folivex/core/PrivateMessages.h"

CSetupPage::CSetupPage(wxWindow* parent, HWND notify, bool swallowReturn)
    : wxPanel(parent, wxID_ANY), notify_(notify), swallowReturn_(swallowReturn) {
  Bind(wxEVT_CHAR_HOOK, &CSetupPage::OnCharHook, this);
}

void CSetupPage::NotifyChanged() { SendMessage(notify_, WM_SETUP_PAGE_CHANGED); }

void CSetupPage::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (swallowReturn_ && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) return;
  event.Skip();
}
