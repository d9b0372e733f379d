// The online search in the running program, as a user meets it: the 检索
// tab, a site picked in the search tree, a search typed into the plug-in's
// form, the result tab, an import and its notice, the close square, and
// another database that takes the result tabs away. The site plug-ins are
// outside this program: the engine's test plug-in stands in for CNKI.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <httplib.h>
#include <mutex>

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/onlinesearch/search/BrowserSites.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchFrmWnd.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/onlinesearch/search/tests/RealClick.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WebViewScript.h"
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

  // A real click at a point of the screen.
  static void ClickAt(const wxPoint& screen) { EXPECT_TRUE(Folivex::Test::ClickOnScreen(screen)); }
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
  CLIFolderView* folders = Folivex::Test::FolderTree(frame);
  ASSERT_TRUE(folders);
  const FolderNodeData* selected = folders->GetSelectedNodeData();
  ASSERT_TRUE(selected && selected->kind == kFolderNode) << "no folder selected at the start";

  frame->OnSelectRibbonTab(12);
  auto* tree = dynamic_cast<CLISearchFolderView*>(frame->GetLeftView()->GetPane(CLeftView::kSearchTree));
  ASSERT_TRUE(tree);
  ASSERT_TRUE(DispatchUntil([&] { return tree->IsShownOnScreen(); }));
  Settle(tree);
  CLISearchMainWnd* page = tree->GetSearchWindow();
  ASSERT_TRUE(page);
  wxRect cnkiNode;
  ASSERT_TRUE(tree->GetBoundingRect(tree->FindItemByData(4), cnkiNode, true));
  ClickAt(tree->ClientToScreen(cnkiNode.GetPosition() + wxPoint(10, cnkiNode.height / 2)));
  CLISearchTabsView* cnki = page->GetSearchPage(2);
  ASSERT_TRUE(DispatchUntil([&] { return page->GetShownPage() == cnki && cnki->IsShownOnScreen(); }));
  Settle(tree);
  Folivex::Test::SaveWindowScreenshot(tree, "search-tree.png");

  auto* form = dynamic_cast<CPluginContainView*>(cnki->GetView(0));
  auto* box = dynamic_cast<wxTextCtrl*>(form->FindWindow("Strategy"));
  ASSERT_TRUE(box);
  ClickOn(box);
  box->SetFocus();
  EXPECT_TRUE(Folivex::Test::WaitFor([&] { return box->HasFocus(); }, "the keyboard's focus in the box"));
  wxUIActionSimulator keys;
  keys.Text("lung cancer");
  EXPECT_TRUE(Folivex::Test::WaitFor([&] { return box->GetValue() == "lung cancer"; }, "the typed words in the box",
                                     [&] { return box->GetValue().utf8_string(); }));
  // Ctrl+A selects the box's text, not the records of the literature list.
  keys.Char('a', wxMOD_CONTROL);
  EXPECT_TRUE(Folivex::Test::DispatchInput());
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
  Settle(frame);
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

// The browser search as a user meets it: 浏览器检索/PubMed in the tree, the
// tab with its target folder, another folder through "...", a search with
// the site's replaced search button, a link for a new window, the close
// squares and the plus tab. The site is a fixture page on 127.0.0.1.
TEST_F(OnlineSearchPageTest, BrowserSearchTabsFromTheSearchTree) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  Folivex::Test::LoopbackHttpServer site;
  std::mutex mutex;
  std::vector<std::string> seen;
  site.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard lock(mutex);
      seen.push_back(request.target);
    }
    std::string records;
    for (const char* id : {"31001", "31002"})
      records += std::string("<div><p class=\"title\"><a href=\"#\">Record ") + id +
                 "</a></p><dl class=\"rprtid\"><dt>PMID:</dt><dd>" + id + "</dd></dl></div>";
    response.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>PubMed fixture</title></head><body>"
        "<input id=\"term\"><button id=\"search\">Search</button>"
        "<a id=\"out\" target=\"_blank\" href=\"/other\">elsewhere</a>"
        "<div id=\"maincontent\" class=\"col seven_col\"><div class=\"title_and_pager\">Results</div><div>" +
            records + "</div></div></body></html>",
        "text/html; charset=utf-8");
  });
  site.Start();
  folder_.WriteFile("folivexcfg.ini", "[Quillet]\nBrowserPubmed=" + site.BaseUrl() + "\n");
  if (!std::filesystem::exists(folder_.Path() / "Xslt" / "FolivexPage.js")) folder_.CopyFromBuild("Xslt");
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  frame->OnSelectRibbonTab(12);
  auto* tree = dynamic_cast<CLISearchFolderView*>(frame->GetLeftView()->GetPane(CLeftView::kSearchTree));
  ASSERT_TRUE(tree);
  ASSERT_TRUE(DispatchUntil([&] { return tree->IsShownOnScreen(); }));
  Settle(tree);
  CLISearchMainWnd* page = tree->GetSearchWindow();
  ASSERT_TRUE(page);
  CLIBrowserTabsView* tabs = page->GetBrowserPage();
  const int before = tabs->GetTabCount();

  wxRect node;
  ASSERT_TRUE(tree->GetBoundingRect(tree->FindItemByData(31), node, true));
  ClickAt(tree->ClientToScreen(node.GetPosition() + wxPoint(10, node.height / 2)));
  ASSERT_TRUE(DispatchUntil([&] { return page->GetShownPage() == tabs && tabs->GetTabCount() == before + 1; }));
  auto* pubmed = dynamic_cast<CLIBrowserSearchFrmWnd*>(tabs->GetView(before - 1));
  ASSERT_TRUE(pubmed && pubmed->m_nSiteCode == 31);
  ASSERT_TRUE(DispatchUntil([&] { return pubmed->GetFolderEdit() && pubmed->GetFolderEdit()->IsShownOnScreen(); }));
  std::string rootPath;
  {
    CComPtr<ILIFolder> root;
    GetSysManager()->GetDatabase()->GetFolder(2, &root);
    root->GetPath(&rootPath);
  }
  EXPECT_EQ(pubmed->GetFolderEdit()->GetValue().utf8_string(), rootPath);

  // The site's own search button is replaced; the new one searches
  // through the program and the result list gets its buttons.
  wxWebView* web = pubmed->GetView()->GetWebView();
  ASSERT_TRUE(DispatchUntil([&] {
    return Folivex::Test::EvaluateInView(web, "String(document.querySelectorAll(\"img[title='保存此题录到Folivex']\").length)") == "2";
  })) << "no buttons on the result list";
  Folivex::Test::EvaluateInView(web, "document.getElementById('term').value='copd'; 'ok'");
  ASSERT_TRUE(SearchPageTest::ClickForReal(pubmed->GetView(), "document.getElementById('search2')"));
  ASSERT_TRUE(DispatchUntil([&] {
    std::lock_guard lock(mutex);
    return std::find(seen.begin(), seen.end(), "/pubmed/?term=copd") != seen.end();
  }));
  ASSERT_TRUE(DispatchUntil([&] {
    return Folivex::Test::EvaluateInView(web, "String(!!document.getElementById('folivexid'))") == "true";
  }));
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "browser-search-page.png");
  Folivex::Test::SaveWindowScreenshot(pubmed->GetFolderEdit()->GetParent(), "browser-search-toolbar.png");

  // Another folder through "...": the chooser, and a new PubMed tab shows it.
  CComPtr<ILIFolder> root, chosen;
  GetSysManager()->GetDatabase()->GetFolder(2, &root);
  ASSERT_EQ(root->AddChildFolder("浏览器导入", &chosen), S_OK);
  std::int32_t chosenId = 0;
  chosen->GetId(&chosenId);
  {
    Folivex::Test::OnModal<FolIO::FolderChooserDlg> pick([](FolIO::FolderChooserDlg& chooser) {
      std::function<wxTreeCtrl*(wxWindow*)> findTree = [&](wxWindow* window) -> wxTreeCtrl* {
        for (wxWindow* child : window->GetChildren()) {
          if (auto* found = dynamic_cast<wxTreeCtrl*>(child)) return found;
          if (wxTreeCtrl* found = findTree(child)) return found;
        }
        return nullptr;
      };
      wxTreeCtrl* folders = findTree(&chooser);
      if (!folders) return;
      folders->ExpandAll();
      std::function<wxTreeItemId(const wxTreeItemId&)> find = [&](const wxTreeItemId& item) -> wxTreeItemId {
        if (folders->GetItemText(item).utf8_string() == "浏览器导入") return item;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = folders->GetFirstChild(item, cookie); child.IsOk();
             child = folders->GetNextChild(item, cookie))
          if (const wxTreeItemId found = find(child); found.IsOk()) return found;
        return {};
      };
      const wxTreeItemId target = find(folders->GetRootItem());
      if (target.IsOk()) folders->SelectItem(target);
      wxWindow* ok = chooser.FindWindow(wxID_OK);
      if (!ok) return chooser.EndModal(wxID_CANCEL);
      wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
      click.SetEventObject(ok);
      ok->GetEventHandler()->ProcessEvent(click);
    });
    ClickOn(pubmed->FindWindow(CLIBrowserSearchFrmWnd::kFolderButton));
    ASSERT_TRUE(DispatchUntil([&] { return pick.Count() == 1; })) << "no folder chooser";
  }
  ASSERT_TRUE(DispatchUntil([&] { return pubmed->m_nTargetFolderId == chosenId; }));
  std::string stored;
  GetSysManager()->GetDatabase()->GetNamedValue("IMPORTPATH_PUBMEDBS", &stored);
  EXPECT_EQ(stored, std::to_string(chosenId));

  // Its close square takes the tab away; PubMed again shows the folder.
  auto closeSquareOf = [&](wxWindow* view) {
    int index = -1;
    wxAuiTabCtrl* owner = nullptr;
    EXPECT_TRUE(tabs->FindTab(view, &owner, &index));
    const wxRect square = CLISearchTabTheme::CloseSquare(owner->GetPage(static_cast<size_t>(index)).rect);
    return owner->ClientToScreen(square.GetPosition() + wxPoint(8, 8));
  };
  tabs->SetSelection(static_cast<size_t>(tabs->GetPageIndex(pubmed)));
  // The tabs' header places its tabs when it paints.
  Settle(tabs);
  ClickAt(closeSquareOf(pubmed));
  ASSERT_TRUE(DispatchUntil([&] { return tabs->GetTabCount() == before; })) << "the square did not close the tab";
  ClickAt(tree->ClientToScreen(node.GetPosition() + wxPoint(10, node.height / 2)));
  ASSERT_TRUE(DispatchUntil([&] { return tabs->GetTabCount() == before + 1; }));
  pubmed = dynamic_cast<CLIBrowserSearchFrmWnd*>(tabs->GetView(before - 1));
  ASSERT_TRUE(pubmed);
  EXPECT_EQ(pubmed->m_nTargetFolderId, chosenId);

  // A link for a new window: a tab of its own, without folder.
  web = pubmed->GetView()->GetWebView();
  ASSERT_TRUE(DispatchUntil([&] {
    return Folivex::Test::EvaluateInView(web, "String(!!document.getElementById('folivexid'))") == "true";
  }));
  const std::string centre = Folivex::Test::EvaluateInView(
      web, "var r=document.getElementById('out').getBoundingClientRect();"
           "String(Math.round(r.left+r.width/2))+','+String(Math.round(r.top+r.height/2))");
  const std::size_t comma = centre.find(',');
  ASSERT_NE(comma, std::string::npos) << centre;
  ClickAt(web->ClientToScreen(wxPoint(std::atoi(centre.c_str()), std::atoi(centre.c_str() + comma + 1))));
  ASSERT_TRUE(DispatchUntil([&] { return tabs->GetTabCount() == before + 2; })) << "no tab for the new window";
  auto* opened = dynamic_cast<CLIBrowserSearchFrmWnd*>(tabs->GetView(before));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->m_nSiteCode, 0);
  EXPECT_FALSE(opened->m_bFolderControlsAdded);

  // The plus tab opens a blank tab and stays unselected. The tabs' widths
  // follow their pages' titles: the plus tab is where it stays once the new
  // window's page has loaded.
  wxWebView* openedWeb = opened->GetView()->GetWebView();
  ASSERT_TRUE(DispatchUntil([&] {
    return !openedWeb->IsBusy() && Folivex::Test::EvaluateInView(openedWeb, "document.readyState") == "complete";
  })) << "the new window's page did not load";
  const auto caption = [&] { return tabs->GetPageText(static_cast<size_t>(tabs->GetPageIndex(opened))).utf8_string(); };
  ASSERT_TRUE(Folivex::Test::WaitFor(
      [&] {
        const std::string title = openedWeb->GetCurrentTitle().utf8_string();
        return !title.empty() && caption() == BrowserSites::PageCaption(title);
      },
      "the new tab's caption from its page's title", caption));
  // The tabs' header places its tabs when it paints.
  Settle(tabs);
  tabs->Update();
  wxAuiTabCtrl* header = tabs->GetActiveTabCtrl();
  ASSERT_TRUE(DispatchUntil([&] { return !header->GetPage(header->GetPageCount() - 1).rect.IsEmpty(); }));
  const wxRect plus = header->GetPage(header->GetPageCount() - 1).rect;
  ClickAt(header->ClientToScreen(plus.GetPosition() + wxPoint(plus.width / 2, plus.height / 2)));
  ASSERT_TRUE(DispatchUntil([&] { return tabs->GetTabCount() == before + 3; })) << "the plus tab opened nothing";
  EXPECT_NE(tabs->GetSelection(), static_cast<int>(tabs->GetPageCount()) - 1);
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

}  // namespace
