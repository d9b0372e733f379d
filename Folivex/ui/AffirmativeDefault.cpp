#include "Folivex/ui/AffirmativeDefault.h"

#include <wx/button.h>
#include <wx/dialog.h>

CAffirmativeDefault& CAffirmativeDefault::Instance() {
  static CAffirmativeDefault hook;
  return hook;
}

CAffirmativeDefault::CAffirmativeDefault() { Register(); }

int CAffirmativeDefault::Enter(wxDialog* dialog) {
  if (!dialog || dialog->GetDefaultItem()) return wxID_NONE;
  const int id = dialog->GetAffirmativeId();
  if (id == wxID_NONE) return wxID_NONE;
  auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
  if (button && wxGetTopLevelParent(button) == dialog && button->IsShown() && button->IsEnabled()) button->SetDefault();
  return wxID_NONE;
}
