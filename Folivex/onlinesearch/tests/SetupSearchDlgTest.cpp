// The search-order page shown for real under Xvfb, over a "Config.xml" of a
// temporary program folder: what it lists, which moves it offers, what it
// stores and what it does when the file cannot be written.
#include "Folivex/onlinesearch/SetupSearchDlg.h"

#include <sys/stat.h>

#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include <gtest/gtest.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/ui/MessageBox.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
using Folivex::Test::TempProgramFolder;

namespace {

// Stands in for the settings window and for the main frame: it keeps the
// messages it is sent.
class Recipient : public Platform::MessageTarget {
 public:
  std::vector<UINT> received;

 protected:
  // Keeps only the message number, in order of arrival, so a test can compare the whole sequence
  // and notice an extra message.
  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    received.push_back(message);
    return 0;
  }
};

std::string ConfigWithOrder(const std::string& setup) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><CONFIG><SETUP>)" + setup + "</SETUP></CONFIG>";
}

// Several rounds, because handling one event can queue others.
void PumpEvents() {
  for (int i = 0; i < 5; ++i) wxYield();
}

// Open must come first in a test: page_ is null until then, and the helpers below go through it.
// The frame owns the page, while the two recipients are members and so outlive both.
class SetupSearchDlgTest : public testing::Test {
 protected:
  // The page is given only the settings window's handle; the main frame is found through its
  // window number, so it is registered before a page exists.
  void SetUp() override { RegisterWindow(WindowNumbers::MainFrame, mainFrame_.GetSafeHwnd()); }
  void TearDown() override {
    if (frame_) frame_->Destroy();
    // Destroy may put off deleting a top-level window until events are handled, so the frame goes
    // here, while the recipients still exist.
    PumpEvents();
    COperateConfigHolder::Reset();
  }

  // The page over a "Config.xml" whose SETUP holds `setup`.
  CSetupSearchDlg& Open(const std::string& setup) {
    home_.WriteFile("Config.xml", ConfigWithOrder(setup));
    // The configuration is shared by the whole process; dropping it keeps values of an earlier
    // test out of this one. The file must be written before Load and loaded before the page is
    // built.
    COperateConfigHolder::Reset();
    EXPECT_TRUE(GetOperateConfig().Load(home_.Path() / "Config.xml"));
    frame_ = new wxFrame(nullptr, wxID_ANY, "settings");
    page_ = new CSetupSearchDlg(frame_, settings_.GetSafeHwnd());
    frame_->Show();
    PumpEvents();
    return *page_;
  }

  wxListBox* List() { return static_cast<wxListBox*>(page_->FindWindow(CSetupSearchDlg::kListId)); }
  wxButton* Button(int id) { return static_cast<wxButton*>(page_->FindWindow(id)); }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < List()->GetCount(); ++i) names.push_back(List()->GetString(i).utf8_string());
    return names;
  }

  // A click on a row as the list reports it.
  void Select(int row) {
    // SetSelection sends no event, so the one a user's click would cause is built and sent by
    // hand.
    List()->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, CSetupSearchDlg::kListId);
    event.SetEventObject(List());
    event.SetInt(row);
    List()->GetEventHandler()->ProcessEvent(event);
    PumpEvents();
  }

  void Click(int id) {
    wxButton* button = Button(id);
    // The event below goes straight to the handler without a real click, so the button's state has
    // to be checked here.
    ASSERT_TRUE(button->IsEnabled()) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    PumpEvents();
  }

  std::string Stored() { return home_.ReadFile("Config.xml"); }

  TempProgramFolder home_;
  Recipient settings_;
  Recipient mainFrame_;
  wxFrame* frame_ = nullptr;
  CSetupSearchDlg* page_ = nullptr;
};

struct StoredCase {
  const char* label;
  std::string setup;
  std::vector<std::string> names;
};

// Joins the page fixture with a table row, so each stored text is tried on a freshly opened page.
class SetupSearchDlgListTest : public SetupSearchDlgTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(SetupSearchDlgListTest, ListsTheStoredOrder) {
  Open(GetParam().setup);
  EXPECT_EQ(Names(), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, SetupSearchDlgListTest,
    testing::Values(
        StoredCase{"Default", "<SEARCHPLUGIN><ORDER>2,3,4</ORDER></SEARCHPLUGIN>",
                   {"CNKI数据库", "万方数据库", "Perioscan数据库"}},
        StoredCase{"NoElement", "", {"CNKI数据库", "万方数据库", "Perioscan数据库"}},
        StoredCase{"RepeatedTwice", "<SEARCHPLUGIN><ORDER>2,2,3</ORDER></SEARCHPLUGIN>",
                   {"CNKI数据库", "CNKI数据库", "万方数据库"}},
        // A hand edit that put elements inside: their text is the order.
        StoredCase{"ChildElements", "<SEARCHPLUGIN><ORDER><A>4</A>,<B>3</B></ORDER></SEARCHPLUGIN>",
                   {"Perioscan数据库", "万方数据库"}}),
    [](const testing::TestParamInfo<StoredCase>& info) { return info.param.label; });

// The first row cannot go up, the last cannot go down, and without a selection neither button is
// offered.
TEST_F(SetupSearchDlgTest, ButtonsOfferOnlyPossibleMoves) {
  Open("<SEARCHPLUGIN><ORDER>2,3,4</ORDER></SEARCHPLUGIN>");
  struct {
    int row;
    bool up, down;
  } const cases[] = {{wxNOT_FOUND, false, false}, {0, false, true}, {1, true, true}, {2, true, false}};
  for (const auto& c : cases) {
    if (c.row == wxNOT_FOUND) {
      // Clearing the selection sends no event either, so the update handlers of the page and its
      // children are run directly.
      List()->SetSelection(wxNOT_FOUND);
      wxUpdateUIEvent::ResetUpdateTime();
      page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    } else {
      Select(c.row);
    }
    EXPECT_EQ(Button(CSetupSearchDlg::kUpId)->IsEnabled(), c.up) << "row " << c.row;
    EXPECT_EQ(Button(CSetupSearchDlg::kDownId)->IsEnabled(), c.down) << "row " << c.row;
  }
}

// Moving row 0 of 4,2 down gives 2,4 with the moved entry on row 1, now the last, so Down is no
// longer offered.
TEST_F(SetupSearchDlgTest, AMoveKeepsTheEntrySelectedAndIsStoredOnSave) {
  Open("<SEARCHPLUGIN><ORDER>4,2</ORDER></SEARCHPLUGIN>");
  Select(0);
  Click(CSetupSearchDlg::kDownId);
  EXPECT_EQ(Names(), (std::vector<std::string>{"CNKI数据库", "Perioscan数据库"}));
  EXPECT_EQ(List()->GetSelection(), 1);
  // The row's client data holds the database number itself, cast to a pointer, not an address.
  EXPECT_EQ(List()->GetClientData(1), reinterpret_cast<void*>(4)) << "the entry keeps its number";
  EXPECT_FALSE(Button(CSetupSearchDlg::kDownId)->IsEnabled());
  // Comparing the whole list also proves that one move sends exactly one message.
  EXPECT_EQ(settings_.received, (std::vector<UINT>{WM_SETUP_PAGE_CHANGED}));
  EXPECT_TRUE(mainFrame_.received.empty()) << "nothing is stored before the window applies";

  // Saving writes the new order to the file and tells the main frame once.
  page_->Save();
  EXPECT_NE(Stored().find("<ORDER>2,4</ORDER>"), std::string::npos) << Stored();
  EXPECT_EQ(mainFrame_.received, (std::vector<UINT>{WM_USER + 178}));
}

TEST_F(SetupSearchDlgTest, AFileThatCannotBeWrittenIsReportedAndTheListKept) {
  Open("<SEARCHPLUGIN><ORDER>2,3,4</ORDER></SEARCHPLUGIN>");
  // Made read-only only now, because Open has to write the file first.
  ASSERT_EQ(chmod((home_.Path() / "Config.xml").c_str(), 0444), 0);
  const std::string before = Stored();
  // Moving row 1 of 2,3,4 up gives 3,2,4 with row 0 selected; the failed save must leave both as
  // they are.
  Select(1);
  Click(CSetupSearchDlg::kUpId);

  // The watchdog and the handler must be in place before SaveOrder, which does not return until
  // the message box is closed.
  ModalWatchdog watchdog;
  std::string text;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    text = box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string();
    box.EndModal(IDOK);
  });
  EXPECT_FALSE(page_->SaveOrder());
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_NE(text.find("Config.xml"), std::string::npos) << text;
  EXPECT_EQ(Names(), (std::vector<std::string>{"万方数据库", "CNKI数据库", "Perioscan数据库"}));
  EXPECT_EQ(List()->GetSelection(), 0);
  // A failed save leaves the file's text unchanged and sends the main frame nothing.
  EXPECT_EQ(Stored(), before);
  EXPECT_TRUE(mainFrame_.received.empty());
}

}  // namespace
