#include "Folivex/ui/LiFolderSheet.h"

#include "Folivex/ui/AttribPage.h"

#include <wx/bookctrl.h>
#include <wx/sizer.h>

CLiFolderSheet::CLiFolderSheet(wxWindow* parent) {
  // Named by its command: an empty caption left the window manager's title
  // bar blank.
  Create(parent, wxID_ANY, wxString::FromUTF8("属性"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
  page_ = new CAttribPage(GetBookCtrl());
  GetBookCtrl()->AddPage(page_, wxString::FromUTF8("属性"), true);
  CreateButtons(wxOK | wxCANCEL);
  // The program speaks Chinese on its buttons, whatever the locale.
  if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetLabel(wxString::FromUTF8("确定"));
  if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel(wxString::FromUTF8("取消"));
}

int CLiFolderSheet::ShowModal() {
  page_->InitDialog();
  LayoutDialog();
  return wxPropertySheetDialog::ShowModal();
}
