// Return typed in a dialog's field answers its OK button, as the user types
// it: a dialog that never named a default button (the service account's
// user name and password) let Return do nothing.
#include "Folivex/ui/AffirmativeDefault.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include "tests/support/ModalWatchdog.h"
#include "tests/support/PaintWait.h"

namespace {

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;

// Laid out as the service account's dialog: user name, password, OK and
// Cancel, no button named the default.
class AccountDialog : public wxDialog {
 public:
  AccountDialog() : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8("服务账户")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    user = new wxTextCtrl(this, wxID_ANY, "user", wxDefaultPosition, wxSize(200, -1));
    top->Add(user, 0, wxALL, 8);
    password = new wxTextCtrl(this, wxID_ANY, "secret", wxDefaultPosition, wxSize(200, -1), wxTE_PASSWORD);
    top->Add(password, 0, wxALL, 8);
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, wxString::FromUTF8("确定")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
    buttons->Realize();
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    Move(100, 100);
  }
  wxTextCtrl* user = nullptr;
  wxTextCtrl* password = nullptr;
};

TEST(AffirmativeDefault, ReturnInAFieldAnswersOk) {
  CAffirmativeDefault::Instance();
  for (const bool inPassword : {true, false}) {
    // Return that does nothing leaves the dialog to the watchdog.
    ModalWatchdog watchdog;
    AccountDialog dialog;
    wxUIActionSimulator keys;
    OnModal<AccountDialog> user([&](AccountDialog& shown) {
      // The keys go where the pointer is: over the dialog.
      const wxRect rect = shown.GetScreenRect();
      keys.MouseMove(rect.x + rect.width / 2, rect.y + 4);
      EXPECT_TRUE(Folivex::Test::DispatchInput());
      (inPassword ? shown.password : shown.user)->SetFocus();
      EXPECT_TRUE(Folivex::Test::DispatchInput());
      keys.Char(WXK_RETURN);
      EXPECT_TRUE(Folivex::Test::DispatchInput());
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK) << (inPassword ? "Return in the password" : "Return in the user name");
    EXPECT_FALSE(watchdog.Fired());
  }
}

}  // namespace
