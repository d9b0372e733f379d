// The online search in the running program, as a user meets it: the 检索
// tab, a site picked in the search tree, a search typed into the plug-in's
// form, the result tab, an import and its notice, the close square, and
// another database that takes the result tabs away. The site plug-ins are
// outside this program: the engine's test plug-in stands in for CNKI.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LILeftFolderWnd.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

class OnlineSearchPageTest : public Folivex::Test::AppStartFixture {
 protected:
  OnlineSearchPageTest() {
    std::filesystem::create_directories(folder_.Path() / "Plugins");
    std::filesystem::copy_file(ONLINE_SEARCH_CNKI, folder_.Path() / "Plugins" / "Cnki.ipm");
    folder_.CopyFromBuild("image");
  }

  static void Pause(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    DispatchUntil([&] { return std::chrono::steady_clock::now() > until; });
  }

  // A real click at a point of the screen.
  static void ClickAt(const wxPoint& screen) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(screen);
    Pause(100);
    mouse.MouseClick();
    Pause(200);
  }
  static void ClickOn(wxWindow* window) { ClickAt(window->GetScreenRect().GetPosition() + wxPoint(8, 8)); }

  static int NoticeCount() {
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
      if (dynamic_cast<CPopupNotice*>(window) && window->IsShown()) ++count;
    return count;
  }

  Folivex::Test::WindowManager manager_;
};

TEST_F(OnlineSearchPageTest, SearchImportAndCloseFromTheSearchTab) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  // The import goes to the folder selected in the folder tree.
  auto* host = dynamic_cast<CLILeftFolderWnd*>(frame->GetLeftView()->GetPane(CLeftView::kFolderTreeHost));
  auto* folders = host ? dynamic_cast<CLIFolderView*>(host->GetFolderTree()) : nullptr;
  ASSERT_TRUE(folders);
  const FolderNodeData* selected = folders->GetSelectedNodeData();
  ASSERT_TRUE(selected && selected->kind == kFolderNode) << "no folder selected at the start";

  frame->OnSelectRibbonTab(12);
  auto* tree = dynamic_cast<CLISearchFolderView*>(frame->GetLeftView()->GetPane(CLeftView::kSearchTree));
  ASSERT_TRUE(tree);
  ASSERT_TRUE(DispatchUntil([&] { return tree->IsShownOnScreen(); }));
  Settle();
  CLISearchMainWnd* page = tree->GetSearchWindow();
  ASSERT_TRUE(page);
  wxRect cnkiNode;
  ASSERT_TRUE(tree->GetBoundingRect(tree->FindItemByData(4), cnkiNode, true));
  ClickAt(tree->ClientToScreen(cnkiNode.GetPosition() + wxPoint(10, cnkiNode.height / 2)));
  CLISearchTabsView* cnki = page->GetSearchPage(2);
  ASSERT_TRUE(DispatchUntil([&] { return page->GetShownPage() == cnki && cnki->IsShownOnScreen(); }));
  Settle();
  Folivex::Test::SaveWindowScreenshot(tree, "search-tree.png");

  auto* form = dynamic_cast<CPluginContainView*>(cnki->GetView(0));
  auto* box = dynamic_cast<wxTextCtrl*>(form->FindWindow("Strategy"));
  ASSERT_TRUE(box);
  ClickOn(box);
  box->SetFocus();
  Pause(100);
  wxUIActionSimulator keys;
  keys.Text("lung cancer");
  Pause(200);
  EXPECT_EQ(box->GetValue(), "lung cancer");
  // Ctrl+A selects the box's text, not the records of the literature list.
  keys.Char('a', wxMOD_CONTROL);
  Pause(200);
  long from = 0, to = 0;
  box->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 11);

  ClickOn(form->FindWindow("Search"));
  ASSERT_TRUE(DispatchUntil([&] { return cnki->GetTabCount() == 2; })) << "no result tab";
  EXPECT_EQ(cnki->GetPageText(1).utf8_string(), "　　检索结果：lung cancer");
  ASSERT_TRUE(DispatchUntil([&] { return !cnki->GetTabItem(1).m_bBusy; })) << "the tab stayed busy";
  auto* result = dynamic_cast<CPluginContainView*>(cnki->GetView(1));
  auto* records = dynamic_cast<wxCheckListBox*>(result->FindWindow("Records"));
  ASSERT_TRUE(records && records->GetCount() == 3);
  records->Check(0);
  records->Check(2);
  ClickOn(result->FindWindow("Import"));
  ASSERT_TRUE(DispatchUntil([&] { return NoticeCount() == 1; })) << "no import notice";
  VARIANT_BOOL has = VARIANT_FALSE;
  GetSysManager()->GetDatabase()->FolderHasRecords(selected->id, &has);
  EXPECT_EQ(has, VARIANT_TRUE);
  Settle();
  Folivex::Test::SaveWindowScreenshot(frame, "online-search-result-tab.png");

  // The close square of the result tab.
  wxAuiTabCtrl* tabs = cnki->GetActiveTabCtrl();
  ASSERT_TRUE(tabs);
  int index = -1;
  wxAuiTabCtrl* owner = nullptr;
  ASSERT_TRUE(cnki->FindTab(result, &owner, &index));
  const wxRect square = CLISearchTabTheme::CloseSquare(owner->GetPage(static_cast<size_t>(index)).rect);
  ClickAt(owner->ClientToScreen(square.GetPosition() + wxPoint(8, 8)));
  ASSERT_TRUE(DispatchUntil([&] { return cnki->GetTabCount() == 1; })) << "the square did not close the tab";

  // Another database: the result tabs go.
  ClickOn(form->FindWindow("Search"));
  ASSERT_TRUE(DispatchUntil([&] { return cnki->GetTabCount() == 2; }));
  const std::filesystem::path other = folder_.Path() / "DB" / "另一个库.fvd";
  std::filesystem::create_directories(other.parent_path());
  std::filesystem::copy_file(folder_.Path() / "NewUserTab.fvt", other);
  frame->OpenDatabaseFile(other.string());
  ASSERT_TRUE(DispatchUntil([&] { return cnki->GetTabCount() == 1; })) << "the result tab stayed";
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

}  // namespace
