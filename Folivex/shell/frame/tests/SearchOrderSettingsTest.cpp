// The order of the Chinese databases in the running program, as a user sets
// it: the settings window opened from the ribbon, its page
// "题录检索更新设置", a move, and 确定 or 取消.
#include <gtest/gtest.h>

#include <string>

#include <wx/button.h>
#include <wx/listbox.h>

#include "Folivex/onlinesearch/SetupSearchDlg.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/setup/SetupDlg.h"
#include "Folivex/shell/setup/SetupPageTable.h"
#include "Folivex/services/update/IUpdateBackworkManager.h"
#include "Folivex/ui/CommandIds.h"
#include "tests/support/WindowManager.h"

namespace {

using Folivex::Test::OnModal;

// The record update as far as the frame's message reaches it.
class CountingUpdateManager : public IUpdateBackworkManager {
 public:
  explicit CountingUpdateManager(int& resets) : resets_(resets) {}
  void AddItems(const std::vector<std::uint32_t>&) override {}
  bool HasUnfinishedItem() const override { return false; }
  void Clear() override {}
  void RequestReset() override { ++resets_; }
  void ShowResults(LPARAM, HWND) override {}

 private:
  // Refers to the fixture's counter, so the count stays readable whoever owns the manager object
  // and however long it lives.
  int& resets_;
};

class SearchOrderSettingsTest : public Folivex::Test::AppStartFixture {
 protected:
  SearchOrderSettingsTest() {
    // Set in the constructor so that it is in place before a test calls Start(). The maker
    // captures this fixture, which is why the destructor replaces it with an empty one: a later
    // call would otherwise reach a dead object.
    SetUpdateBackworkManagerMaker([this](HWND) { return std::make_unique<CountingUpdateManager>(resets_); });
  }
  ~SearchOrderSettingsTest() override { SetUpdateBackworkManagerMaker({}); }

  std::string Stored() { return folder_.ReadFile("Config.xml"); }

  // Clicks 自动更新设置 on the ribbon with the real mouse; `user` acts in the
  // settings window that opens.
  void OpenSettings(const std::function<void(CSetupDlg&)>& user) {
    int shown = 0;
    OnModal<CSetupDlg> watcher([&](CSetupDlg& dialog) {
      ++shown;
      user(dialog);
    });
    const wxRect button = RibbonCommandLive(frame_, 12, CommandIds::kAutoUpdateSettings, "自动更新设置");
    ASSERT_FALSE(button.IsEmpty());
    EXPECT_TRUE(Folivex::Test::ClickOnScreen(button.GetPosition() + wxPoint(button.width / 2, button.height / 3)));
    // The count alone is not enough: it is already 1 while the callback still runs. Waiting for
    // the window to go as well lets the caller read what OK or Cancel left behind.
    ASSERT_TRUE(DispatchUntil([&] { return shown == 1 && !SettingsOpen(); }))
        << "the settings window did not come and go";
  }

  static bool SettingsOpen() {
    // This list holds hidden windows too, so a dialog that has ended but not yet been destroyed
    // still counts as open.
    for (wxWindow* window : wxTopLevelWindows)
      if (dynamic_cast<CSetupDlg*>(window)) return true;
    return false;
  }

  // Chooses the page in the window's list as a click does; the page's list.
  static wxListBox* ChooseSearchPage(CSetupDlg& dialog) {
    auto* pages = static_cast<wxListBox*>(dialog.FindWindow(CSetupDlg::kPageListId));
    const int index = pages->FindString(wxString::FromUTF8("题录检索更新设置"));
    EXPECT_EQ(index, SetupPageTable::kSearchPage);
    // SetSelection sends no event of its own, so the list event is built by hand, with the row in
    // its int, and handled before ProcessEvent returns.
    pages->SetSelection(index);
    wxCommandEvent choose(wxEVT_LISTBOX, CSetupDlg::kPageListId);
    choose.SetEventObject(pages);
    choose.SetInt(index);
    pages->GetEventHandler()->ProcessEvent(choose);
    auto* page = dynamic_cast<CSetupSearchDlg*>(dialog.Page(SetupPageTable::kSearchPage));
    EXPECT_TRUE(page) << "the online search's page is not installed";
    return page ? static_cast<wxListBox*>(page->FindWindow(CSetupSearchDlg::kListId)) : nullptr;
  }

  static std::vector<std::string> Names(wxListBox* list) {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < list->GetCount(); ++i) names.push_back(list->GetString(i).utf8_string());
    return names;
  }

  static void Press(wxWindow& in, int id) {
    wxWindow* button = in.FindWindow(id);
    ASSERT_TRUE(button) << id;
    // An event passed straight to the handler would arrive even at a disabled button, so the state
    // is checked here first.
    ASSERT_TRUE(button->IsEnabled()) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }

  // Selects `row` of the page's list and moves it up.
  static void MoveUp(wxListBox* list, int row) {
    list->SetSelection(row);
    wxCommandEvent select(wxEVT_LISTBOX, CSetupSearchDlg::kListId);
    select.SetEventObject(list);
    select.SetInt(row);
    list->GetEventHandler()->ProcessEvent(select);
    // The button is looked up under the list's parent, after the selection event has told the page
    // which row is meant.
    Press(*list->GetParent(), CSetupSearchDlg::kUpId);
  }

  Folivex::Test::WindowManager manager_;
  CMainFrame* frame_ = nullptr;
  int resets_ = 0;
};

TEST_F(SearchOrderSettingsTest, TheOrderIsSetInTheSettingsWindow) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  frame_ = Start();
  ASSERT_TRUE(frame_) << "the start failed";
  ASSERT_NE(Stored().find("<ORDER>2,3,4</ORDER>"), std::string::npos) << "the shipped order";

  OpenSettings([&](CSetupDlg& dialog) {
    wxListBox* list = ChooseSearchPage(dialog);
    ASSERT_TRUE(list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"CNKI数据库", "万方数据库", "Perioscan数据库"}));
    EXPECT_FALSE(dialog.FindWindow(CSetupDlg::kApplyId)->IsEnabled());
    // Row 1 trades places with row 0, so the stored 2,3,4 becomes 3,2,4 once OK is pressed.
    MoveUp(list, 1);
    EXPECT_TRUE(dialog.FindWindow(CSetupDlg::kApplyId)->IsEnabled()) << "应用 comes on after a move";
    Settle(&dialog);
    SaveScreenshot(&dialog, "search-order-page.png");
    Press(dialog, wxID_OK);
  });
  EXPECT_NE(Stored().find("<ORDER>3,2,4</ORDER>"), std::string::npos);
  // The count runs from the fixture's construction, so 1 also shows that the start itself asked
  // for no reset.
  EXPECT_EQ(resets_, 1) << "the main frame was told";

  const std::string stored = Stored();
  OpenSettings([&](CSetupDlg& dialog) {
    wxListBox* list = ChooseSearchPage(dialog);
    ASSERT_TRUE(list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"万方数据库", "CNKI数据库", "Perioscan数据库"}));
    // Saved, this move would give 3,4,2; the whole file is compared below, so any other change
    // would show too.
    MoveUp(list, 2);
    Press(dialog, wxID_CANCEL);
  });
  EXPECT_EQ(Stored(), stored) << "取消 writes nothing";
  EXPECT_EQ(resets_, 1);
  Close();
}

}  // namespace
