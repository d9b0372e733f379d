// "插入链接" as a user meets it: OK without an address keeps the dialog open
// with the message and the caret in the address field; with both it closes
// and hands the fields back.
#include "Folivex/recordview/commands/InsertLinkDlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/recordview/commands/EditorMenuRules.h"
#include "Folivex/ui/MessageBox.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using namespace EditorMenuRules;

// ProcessEvent runs the handler before it returns, so when this returns the dialog has already
// dealt with the click, including any message box it showed. The dialog must have a wxID_OK child.
void PressOk(wxDialog& dialog) {
  wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
  click.SetEventObject(dialog.FindWindow(wxID_OK));
  dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
}

TEST(InsertLinkDlg, RefusesAMissingAddressThenHandsTheLinkBack) {
  Folivex::Test::ModalWatchdog watchdog;
  wxFrame owner(nullptr, wxID_ANY, "owner");
  owner.Show();
  std::vector<std::string> messages;
  // Both hooks have to exist before ShowModal, which blocks until the dialog ends. This one closes
  // the message box raised inside the first PressOk; otherwise that call would not come back.
  Folivex::Test::OnModal<CMessageBox> box([&](CMessageBox& shown) {
    messages.push_back(static_cast<wxStaticText*>(shown.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string());
    shown.EndModal(wxID_OK);
  });
  int focused = 0;
  Folivex::Test::OnModal<CInsertLinkDlg> user([&](CInsertLinkDlg& dialog) {
    static_cast<wxTextCtrl*>(dialog.FindWindow(kDisplayTextEdit))->SetValue(wxString::FromUTF8("全文链接"));
    PressOk(dialog);
    // Read after the box has closed, so it shows where the caret ended up. With no focused window
    // the value stays 0 and the check below fails.
    if (wxWindow* focus = wxWindow::FindFocus()) focused = focus->GetId();
    static_cast<wxTextCtrl*>(dialog.FindWindow(kAddressEdit))->SetValue("https://pubmed.example/1");
    Folivex::Test::SaveWindowScreenshot(&dialog, "insert_link_dialog.png");
    PressOk(dialog);
  });
  CInsertLinkDlg dialog(&owner);
  // Set before showing and not edited by the simulated user, so it must come back unchanged.
  dialog.remark = "备注";
  ASSERT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_FALSE(watchdog.Fired());
  // Exactly one message proves that the second OK, with an address filled in, raised none.
  EXPECT_EQ(messages, std::vector<std::string>{"请输入WEB页地址"});
  EXPECT_EQ(focused, kAddressEdit);
  EXPECT_EQ(dialog.displayText, "全文链接");
  EXPECT_EQ(dialog.address, "https://pubmed.example/1");
  EXPECT_EQ(dialog.remark, "备注");
  EXPECT_EQ(dialog.GetTitle().utf8_string(), "插入链接");
}

}  // namespace
