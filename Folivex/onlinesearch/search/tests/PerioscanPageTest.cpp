// The online-search window with the periodical plug-in library as the
// program loads it: the Perioscan page shows the library's own search form,
// and its search button opens a result tab holding the library's result
// list. Without a site driver in the library the search ends at once with
// the page's failure notice; the site address points at a closed port on
// this machine all the same.

#include "Folivex/onlinesearch/search/LISearchMainWnd.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>

#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/onlinesearch/search/tests/SearchPageSetup.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WindowScreenshot.h"

namespace {

constexpr int kPerioscanSite = 4;

class PerioscanPageTest : public testing::Test {
 protected:
  void SetUp() override {
    home_.CopyFromBuild("Template.xml");
    home_.CopyFromBuild("PluginConfig.xml");
    home_.CopyFromBuild("Xslt/searchtip");
    home_.CopyFromBuild("image/search");
    home_.WriteFile("folivexcfg.ini", "[Quillet]\nPerioscanSite=http://127.0.0.1:1/\n");
    std::filesystem::create_directories(home_.Path() / "Plugins");
    std::filesystem::copy_file(PERIOSCAN_PLUGIN, home_.Path() / "Plugins" / "Perioscan.ipm");

    ASSERT_NO_FATAL_FAILURE(SearchPageTest::LoadTemplates(home_));
    db_ = SearchPageTest::OpenTemplateDatabase(home_, "文献库.fvd");
    ASSERT_NE(db_, nullptr);
    GetSysManager()->ReplaceDatabase(db_);
    ASSERT_NO_FATAL_FAILURE(SearchPageTest::StartImportManager(home_));
    ASSERT_NO_FATAL_FAILURE(SearchPageTest::OpenSearchWindow(760, frame_, searchTree_, page_));
  }

  void TearDown() override {
    SearchPageTest::CloseSearchWindow(frame_);
    db_ = nullptr;
  }

  static void Click(wxWindow* button) {
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
  }

  Folivex::Test::TempProgramFolder home_;
  CComPtr<IUserTable> db_;
  wxFrame* frame_ = nullptr;
  CLISearchMainWnd* page_ = nullptr;
  CLISearchFolderView* searchTree_ = nullptr;
};

TEST_F(PerioscanPageTest, ThePageHostsTheLibrarysFormAndItsSearchOpensTheLibrarysResultList) {
  Folivex::Test::ModalWatchdog watchdog;
  // The user picks "Perioscan检索" in the search tree.
  searchTree_->SelectItem(searchTree_->FindItemByData(6));
  CLISearchTabsView* perioscan = page_->GetSearchPage(kPerioscanSite);
  ASSERT_NE(perioscan, nullptr);
  EXPECT_EQ(page_->GetShownPage(), perioscan);
  auto* host = dynamic_cast<CPluginContainView*>(perioscan->GetView(0));
  ASSERT_NE(host, nullptr);
  wxWindow* form = host->GetPluginWindow();
  ASSERT_NE(form, nullptr) << "the library's own windows were installed in the library";
  EXPECT_EQ(form->GetName(), "CPerioscanSearchDlg");
  auto* terms = dynamic_cast<wxGrid*>(wxWindow::FindWindowByName("5007", form));
  ASSERT_NE(terms, nullptr);
  EXPECT_EQ(terms->GetCellValue(0, 1).utf8_string(), "题名");
  terms->SetCellValue(0, 2, wxString::FromUTF8("肝癌"));

  Folivex::Test::OnModal<wxDialog> answer([](wxDialog& box) { box.EndModal(wxID_OK); });
  Click(wxWindow::FindWindowByName("1", form));
  ASSERT_EQ(perioscan->GetTabCount(), 2);
  auto* result = dynamic_cast<CPluginContainView*>(perioscan->GetView(1));
  ASSERT_NE(result, nullptr);
  wxWindow* list = result->GetPluginWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetName(), "CPerioscanResultDlg");
  EXPECT_NE(dynamic_cast<wxListCtrl*>(wxWindow::FindWindowByName("8002", list)), nullptr);
  // The site's address leads nowhere: the library's driver gives the search
  // up and the page stops being busy.
  EXPECT_TRUE(Folivex::Test::DispatchUntil([&] { return !perioscan->GetTabItem(1).m_bBusy; }));
  Folivex::Test::SaveWindowScreenshot(frame_, "online-search-perioscan-page.png");
}

}  // namespace
