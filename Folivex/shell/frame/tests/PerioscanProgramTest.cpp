// The Perioscan page in the running program, as a user meets it: the 文献检索
// tab of the ribbon, "Perioscan检索" in the search tree, a term typed into the
// plug-in's form, 检索 with the plug-in's own site driver against the fixture
// site on 127.0.0.1, the count, page 3, two ticks, a target folder through
// "...", 导入 (the rows turn yellow, the records are in that folder's
// literature list), and 历史 bringing the search back into the form; and a
// record's Perioscan手动更新, whose candidate the user picks.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/renderer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <set>

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "FolIO/importmanage/ui/RecordChooserDlg.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/ui/MessageBox.h"
#include "Perioscan/tests/FixtureSite.h"
#include "tests/support/ChooserFolderPick.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::OnModal;

constexpr int kLibraryTab = 11;
constexpr int kSearchTab = 12;
constexpr int kPerioscanNode = 6;
constexpr int kPerioscanPage = 4;
constexpr const char* kTerm = "hepatoma";
constexpr const char* kTargetName = "期刊导入";

// Where the ribbon's tabs are: the bar keeps their rectangles to itself.
struct RibbonTabs : wxRibbonBar {
  static wxRect Rect(const wxRibbonBar& bar, int index) {
    constexpr auto pages = &RibbonTabs::m_pages;
    return (bar.*pages).Item(static_cast<size_t>(index)).rect;
  }
};

class PerioscanProgramTest : public Folivex::Test::AppStartFixture {
 protected:
  PerioscanProgramTest() {
    std::filesystem::create_directories(folder_.Path() / "Plugins");
    std::filesystem::copy_file(PERIOSCAN_PLUGIN, folder_.Path() / "Plugins" / "Perioscan.ipm");
    folder_.CopyFromBuild("PluginConfig.xml");
    folder_.CopyFromBuild("image");
    folder_.WriteFile("folivexcfg.ini", "[Quillet]\nPerioscanSite=" + site_.Base() + "\n");
  }

  // The driver's pages load in browser views; a loaded machine takes its
  // time, the fixture site none.
  static bool WaitForSite(const std::function<bool()>& done) {
    return Folivex::Test::DispatchUntil(done);
  }
  // A real click on the point of `target` that `where` gives (in the
  // target's client coordinates), once the display shows the target under
  // the pointer there; `landed` for a native control, whose presses the
  // toolkit keeps.
  static void ClickIn(wxWindow* target, const std::function<wxPoint()>& where, const std::string& what,
                      const std::function<bool()>& landed = {}) {
    ASSERT_TRUE(target) << what;
    ASSERT_TRUE(Folivex::Test::ClickOnWindow(
        target, [&] { return target->ClientToScreen(where()); }, what, 1, landed));
  }
  static void ClickOn(wxWindow* window, const std::function<bool()>& landed = {}) {
    ASSERT_TRUE(window);
    ClickIn(
        window, [&] { return wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2); },
        "the " + window->GetName().utf8_string() + " \"" + Label(window) + "\"", landed);
  }
  void ClickRibbonTab(int tabId) {
    CRibbonBar* ribbon = frame_->GetRibbon();
    ASSERT_FALSE(RibbonTabs::Rect(*ribbon, ribbon->IndexOfTab(tabId)).IsEmpty());
    ClickIn(
        ribbon,
        [&] {
          const wxRect tab = RibbonTabs::Rect(*ribbon, ribbon->IndexOfTab(tabId));
          return wxPoint(tab.x + tab.width / 2, tab.y + tab.height / 2);
        },
        "the ribbon's tab " + std::to_string(tabId));
    ASSERT_TRUE(DispatchUntil([&] { return frame_->GetCurRibbonTabId() == tabId; }))
        << "tab " << tabId << " not selected by its click";
  }
  static void ClickTabHeader(CLISearchTabsView* tabs, wxWindow* view) {
    int index = -1;
    wxAuiTabCtrl* owner = nullptr;
    ASSERT_TRUE(tabs->FindTab(view, &owner, &index));
    ClickIn(
        owner,
        [&] {
          const wxRect header = owner->GetPage(static_cast<size_t>(index)).rect;
          return wxPoint(header.x + header.width / 3, header.y + header.height / 2);
        },
        "the tab header " + std::to_string(index));
  }
  template <typename Control>
  static Control* Named(wxWindow* parent, const char* name) {
    return dynamic_cast<Control*>(wxWindow::FindWindowByName(name, parent));
  }
  static std::string Label(wxWindow* window) { return window ? window->GetLabel().utf8_string() : std::string(); }
  // The row's texts joined, for the title wherever its column is.
  static std::string RowText(wxListCtrl* list, long row) {
    std::string text;
    for (int column = 0; column < list->GetColumnCount(); ++column)
      text += list->GetItemText(row, column).utf8_string() + "|";
    return text;
  }
  // The driver's hidden download windows that are still there.
  static int DownloadWindows() {
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
      count += window->GetLabel() == "Download..." && !window->IsBeingDeleted() ? 1 : 0;
    return count;
  }
  // Windows on the screen besides the main window and the import notice.
  std::vector<std::string> StrayWindows() const {
    std::vector<std::string> shown;
    for (wxWindow* window : wxTopLevelWindows)
      if (window != frame_ && window->IsShown() && !dynamic_cast<CPopupNotice*>(window))
        shown.push_back(window->GetName().utf8_string() + ":" + window->GetLabel().utf8_string());
    return shown;
  }

  // A box that ends with the work (a wait box) may still stand for a moment
  // after the work's result is shown: waits until none stands.
  ::testing::AssertionResult NoStrayWindows() const {
    return Folivex::Test::WaitFor([&] { return StrayWindows().empty(); }, "no window beside the main one", [&] {
      std::string names;
      for (const std::string& name : StrayWindows()) names += name + "; ";
      return names;
    });
  }

  Perioscan::Test::PeriodicalSite site_;
  Folivex::Test::WindowManager manager_;
  CMainFrame* frame_ = nullptr;
};

TEST_F(PerioscanProgramTest, SearchPageTicksImportAndHistoryFromTheRibbon) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  frame_ = Start();
  ASSERT_TRUE(frame_) << "the start failed";
  IUserTable* database = GetSysManager()->GetDatabase();
  CComPtr<ILIFolder> root, target;
  ASSERT_EQ(database->GetFolder(2, &root), S_OK);
  ASSERT_EQ(root->AddChildFolder(kTargetName, &target), S_OK);
  std::int32_t targetId = 0;
  target->GetId(&targetId);
  CLIFolderView* folderTree = Folivex::Test::FolderTree(frame_);
  ASSERT_TRUE(folderTree);
  folderTree->OnRefresh();
  // The user's first click goes to a window that has the focus and has
  // stopped moving: the window manager places it after it is shown.
  EXPECT_TRUE(Folivex::Test::WaitFor([&] { return frame_->IsActive(); }, "the main window active"));
  ASSERT_NO_FATAL_FAILURE(SettlePlaced(manager_, frame_));

  // 文献检索, then Perioscan检索 in the search tree.
  ASSERT_NO_FATAL_FAILURE(ClickRibbonTab(kSearchTab));
  auto* tree = dynamic_cast<CLISearchFolderView*>(frame_->GetLeftView()->GetPane(CLeftView::kSearchTree));
  ASSERT_TRUE(tree);
  ASSERT_TRUE(DispatchUntil([&] { return tree->IsShownOnScreen(); }));
  Settle(tree);
  CLISearchMainWnd* page = tree->GetSearchWindow();
  ASSERT_TRUE(page);
  wxRect node;
  ASSERT_TRUE(tree->GetBoundingRect(tree->FindItemByData(kPerioscanNode), node, true));
  ClickIn(
      tree, [&] { return node.GetPosition() + wxPoint(10, node.height / 2); }, "the tree's Perioscan node");
  CLISearchTabsView* perioscan = page->GetSearchPage(kPerioscanPage);
  ASSERT_TRUE(perioscan);
  ASSERT_TRUE(DispatchUntil([&] { return page->GetShownPage() == perioscan && perioscan->IsShownOnScreen(); }));
  auto* formHost = dynamic_cast<CPluginContainView*>(perioscan->GetView(0));
  ASSERT_TRUE(formHost);
  wxWindow* form = formHost->GetPluginWindow();
  ASSERT_TRUE(form && form->GetName() == "CPerioscanSearchDlg");
  ASSERT_TRUE(DispatchUntil([&] { return form->IsShownOnScreen(); }));
  auto* terms = Named<wxGrid>(form, "5007");
  ASSERT_TRUE(terms);
  EXPECT_EQ(terms->GetCellValue(0, 1).utf8_string(), "题名");

  // The term typed into the first row's term cell.
  const wxRect cell = terms->CellToRect(0, 2);
  ClickIn(
      terms->GetGridWindow(),
      [&] { return terms->CalcScrolledPosition(cell.GetPosition()) + wxPoint(cell.width / 2, cell.height / 2); },
      "the first row's term cell");
  wxUIActionSimulator keys;
  keys.Text(kTerm);
  EXPECT_TRUE(Folivex::Test::DispatchInput());
  Settle(frame_);
  Folivex::Test::SaveWindowScreenshot(frame_, "perioscan-program-form.png");
  const int requestsBefore = site_.Requests();
  ASSERT_NO_FATAL_FAILURE(ClickOn(Named<wxButton>(form, "1")));

  // The result tab: the count, ten rows, the page no longer busy.
  ASSERT_TRUE(DispatchUntil([&] { return perioscan->GetTabCount() == 2; })) << "no result tab";
  auto* resultHost = dynamic_cast<CPluginContainView*>(perioscan->GetView(1));
  ASSERT_TRUE(resultHost);
  wxWindow* result = resultHost->GetPluginWindow();
  ASSERT_TRUE(result && result->GetName() == "CPerioscanResultDlg");
  auto* list = Named<wxListCtrl>(result, "8002");
  wxWindow* count = Named<wxStaticText>(result, "8026");
  ASSERT_TRUE(list && count);
  EXPECT_TRUE(WaitForSite([&] {
    return Label(count) == "检索结果：共25条，3页" && list->GetItemCount() == 10 && !perioscan->GetTabItem(1).m_bBusy;
  })) << Label(count) << ", " << list->GetItemCount() << " rows";
  ASSERT_GT(site_.Requests(), requestsBefore);
  EXPECT_EQ(DownloadWindows(), 1);
  const Perioscan::Test::SiteRequests asked = site_.Log();
  ASSERT_FALSE(asked.expressions.empty());
  EXPECT_NE(asked.expressions.back().find(kTerm), std::string::npos) << asked.expressions.back();
  ASSERT_GT(list->GetItemCount(), 0);
  EXPECT_NE(RowText(list, 0).find(Perioscan::Test::SiteTitle(1) + "|"), std::string::npos) << RowText(list, 0);

  // Page 3 through the page box and 跳转.
  auto* pageBox = Named<wxTextCtrl>(result, "1004");
  ASSERT_TRUE(pageBox);
  ASSERT_NO_FATAL_FAILURE(ClickOn(pageBox));
  keys.Char('a', wxMOD_CONTROL);
  keys.Text("3");
  EXPECT_TRUE(Folivex::Test::WaitFor([&] { return pageBox->GetValue() == "3"; }, "3 in the page box",
                                     [&] { return pageBox->GetValue().utf8_string(); }));
  ASSERT_NO_FATAL_FAILURE(ClickOn(Named<wxButton>(result, "8023")));
  ASSERT_TRUE(WaitForSite([&] {
    return list->GetItemCount() == 5 && !perioscan->GetTabItem(1).m_bBusy &&
           RowText(list, 0).find(Perioscan::Test::SiteTitle(21) + "|") != std::string::npos;
  })) << list->GetItemCount() << " rows: " << (list->GetItemCount() ? RowText(list, 0) : std::string());
  for (long row = 0; row < 5; ++row)
    EXPECT_NE(RowText(list, row).find(Perioscan::Test::SiteTitle(21 + static_cast<int>(row)) + "|"),
              std::string::npos);

  // A click on a row shows its record in the detail box.
  {
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(0, rect));
    ClickIn(
        list,
        [&] {
          list->GetItemRect(0, rect);
          return wxPoint(rect.x + rect.width / 3, rect.y + rect.height / 2);
        },
        "the first row");
    auto* detail = Named<wxTextCtrl>(result, "1005");
    ASSERT_TRUE(detail);
    EXPECT_TRUE(DispatchUntil([&] {
      return detail->GetValue().utf8_string().find("【标题】" + Perioscan::Test::SiteTitle(21) + "\n") != std::string::npos;
    })) << detail->GetValue().utf8_string();
    EXPECT_FALSE(list->IsItemChecked(0)) << "a click beside the box ticked the row";
  }

  // Two ticks, clicked in their boxes.
  const wxSize box = wxRendererNative::Get().GetCheckBoxSize(list);
  for (long row : {1L, 3L}) {
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(row, rect));
    ClickIn(
        list,
        [&] {
          list->GetItemRect(row, rect);
          return wxPoint(5 + box.x / 2, rect.y + rect.height / 2);
        },
        "the tick box of row " + std::to_string(row));
    ASSERT_TRUE(DispatchUntil([&] { return list->IsItemChecked(row); })) << "row " << row << " not ticked";
  }

  // The target folder through "...".
  {
    OnModal<FolIO::FolderChooserDlg> pick(
        [&](FolIO::FolderChooserDlg& chooser) { Folivex::Test::PickChooserFolder(chooser, kTargetName); });
    ASSERT_NO_FATAL_FAILURE(ClickOn(Named<wxButton>(result, "15059")));
    ASSERT_TRUE(DispatchUntil([&] { return pick.Count() == 1; })) << "no folder chooser";
  }
  auto* folderBox = Named<wxTextCtrl>(result, "15058");
  ASSERT_TRUE(folderBox);
  EXPECT_TRUE(DispatchUntil([&] { return folderBox->GetValue().utf8_string().ends_with(kTargetName); }))
      << folderBox->GetValue().utf8_string();
  std::string stored;
  database->GetNamedValue("IMPORTPATH_PERIOSCANOL", &stored);
  EXPECT_EQ(stored, std::to_string(targetId));

  // 导入: the two records in the folder, their rows yellow.
  ASSERT_NO_FATAL_FAILURE(ClickOn(Named<wxButton>(result, "8015")));
  ASSERT_TRUE(DispatchUntil([&] {
    VARIANT_BOOL has = VARIANT_FALSE;
    database->FolderHasRecords(targetId, &has);
    return has == VARIANT_TRUE;
  })) << "nothing imported into the chosen folder";
  const wxColour yellow(255, 255, 192);
  for (long row = 0; row < 5; ++row)
    EXPECT_EQ(list->GetItemBackgroundColour(row) == yellow, row == 1 || row == 3) << "row " << row;
  Settle(frame_);
  Folivex::Test::SaveWindowScreenshot(frame_, "perioscan-program-results.png");

  // 历史 on the form's tab: the cleared form gets the search back.
  ASSERT_NO_FATAL_FAILURE(ClickTabHeader(perioscan, formHost));
  ASSERT_TRUE(DispatchUntil([&] { return form->IsShownOnScreen(); })) << "the form's tab did not come forward";
  ASSERT_NO_FATAL_FAILURE(ClickOn(Named<wxButton>(form, "5006")));
  EXPECT_EQ(terms->GetCellValue(0, 2).utf8_string(), "");
  {
    int shown = 0;
    OnModal<wxDialog> pick([&](wxDialog& history) {
      ++shown;
      wxListCtrl* entries = Folivex::Test::FindDescendant<wxListCtrl>(&history);
      ASSERT_TRUE(entries);
      EXPECT_EQ(entries->GetItemCount(), 1);
      entries->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      Settle(&history);
      SaveScreenshot(frame_, "perioscan-program-history.png");
      wxWindow* ok = history.FindWindow(wxID_OK);
      ASSERT_TRUE(ok);
      wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
      click.SetEventObject(ok);
      ok->GetEventHandler()->ProcessEvent(click);
    });
    ASSERT_NO_FATAL_FAILURE(ClickOn(Named<wxButton>(form, "5013")));
    ASSERT_TRUE(DispatchUntil([&] { return shown == 1; })) << "no history list";
  }
  EXPECT_TRUE(DispatchUntil([&] { return terms->GetCellValue(0, 2).utf8_string() == kTerm; }))
      << terms->GetCellValue(0, 2).utf8_string();
  EXPECT_EQ(perioscan->GetTabCount(), 2) << "the history ran a search";

  // The result tab's close square.
  {
    int index = -1;
    wxAuiTabCtrl* owner = nullptr;
    ASSERT_TRUE(perioscan->FindTab(resultHost, &owner, &index));
    const wxRect square = CLISearchTabTheme::CloseSquare(owner->GetPage(static_cast<size_t>(index)).rect);
    ClickIn(
        owner, [&] { return square.GetPosition() + wxPoint(8, 8); }, "the result tab's close square");
    ASSERT_TRUE(DispatchUntil([&] { return perioscan->GetTabCount() == 1; })) << "the square did not close the tab";
    EXPECT_TRUE(DispatchUntil([&] { return DownloadWindows() == 0; })) << "the closed search kept its browser views";
  }

  // The records in the folder's literature list.
  ASSERT_NO_FATAL_FAILURE(ClickRibbonTab(kLibraryTab));
  ASSERT_TRUE(DispatchUntil([&] { return folderTree->IsShownOnScreen(); }));
  const wxTreeItemId targetItem = folderTree->FindItemByIdFromRoot(targetId);
  ASSERT_TRUE(targetItem.IsOk());
  folderTree->EnsureVisible(targetItem);
  // The tree places its items anew when it paints.
  Settle(folderTree);
  wxRect targetRect;
  ASSERT_TRUE(folderTree->GetBoundingRect(targetItem, targetRect, true));
  ClickIn(
      folderTree, [&] { return targetRect.GetPosition() + wxPoint(10, targetRect.height / 2); },
      "the target folder in the tree");
  CLIReportWnd* records = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(records);
  ASSERT_TRUE(DispatchUntil([&] { return records->IsShownOnScreen() && records->GetItemCount() == 2; }))
      << records->GetItemCount() << " rows";
  std::set<std::string> titles;
  for (int row = 0; row < 2; ++row) {
    CComPtr<ILIRecord> record;
    ASSERT_EQ(database->GetRecord(records->GetRecordId(row), target.Get(), &record), S_OK);
    Variant title;
    record->GetField(Variant(std::string("Title")), &title);
    titles.insert(title.Type() == VT_BSTR ? title.StringValue() : std::string());
  }
  EXPECT_EQ(titles, (std::set<std::string>{Perioscan::Test::SiteTitle(22), Perioscan::Test::SiteTitle(24)}));
  Settle(frame_);
  Folivex::Test::SaveWindowScreenshot(frame_, "perioscan-program-library.png");

  EXPECT_TRUE(NoStrayWindows());
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// A record of its own folder, shown alone and selected in the list, for a
// Perioscan手动更新; its LIID.
std::int32_t ShownRecordToUpdate(CMainFrame* frame, IUserTable* database) {
  CComPtr<ILIFolder> root, folder;
  EXPECT_EQ(database->GetFolder(2, &root), S_OK);
  EXPECT_EQ(root->AddChildFolder("待更新", &folder), S_OK);
  if (!folder) return 0;
  std::int32_t folderId = 0;
  folder->GetId(&folderId);
  CComPtr<ILIRecord> record;
  EXPECT_EQ(folder->NewRecord(&record), S_OK);
  EXPECT_EQ(record->PutField(Variant(std::string("Title")), Variant(std::string(kTerm))), S_OK);
  EXPECT_EQ(record->Save(), S_OK);
  Variant liid;
  record->GetField(Variant(std::int32_t{0}), &liid);
  const auto id = static_cast<std::int32_t>(liid.IntValue());
  CLIFolderView* folderTree = Folivex::Test::FolderTree(frame);
  EXPECT_TRUE(folderTree);
  if (!folderTree) return 0;
  folderTree->OnRefresh();
  EXPECT_TRUE(Folivex::Test::ShowFolder(folderId, id));
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  EXPECT_TRUE(list && Folivex::Test::DispatchUntil([&] { return list->GetItemCount() == 1 && list->GetSelectedItemCount() == 1; }))
      << (list ? list->GetItemCount() : -1) << " rows";
  return id;
}

// The boxes a record update shows, as "caption|text", each answered OK.
// `form` answers the update form, `chooser` the candidate list.
OnModal<wxDialog> RecordBoxes(std::vector<std::string>& said, const std::function<void(wxWindow&)>& form,
                              const std::function<void(FolIO::RecordChooserDlg&)>& chooser) {
  return OnModal<wxDialog>([&said, form, chooser](wxDialog& dialog) {
    if (wxWindow* shown = wxWindow::FindWindowByName("CPerioscanSearchDlg", &dialog)) {
      form(*shown);
      return;
    }
    if (auto* box = dynamic_cast<CMessageBox*>(&dialog)) {
      wxWindow* text = box->FindWindow(CMessageBox::kTextId);
      said.push_back(box->GetTitle().utf8_string() + "|" + (text ? text->GetLabel().utf8_string() : std::string()));
      box->EndModal(IDOK);
      return;
    }
    if (auto* message = dynamic_cast<wxMessageDialogBase*>(&dialog)) {
      said.push_back(message->GetTitle().utf8_string() + "|" + message->GetMessage().utf8_string());
      dialog.EndModal(wxID_OK);
      return;
    }
    if (auto* candidates = dynamic_cast<FolIO::RecordChooserDlg*>(&dialog)) chooser(*candidates);
  });
}

void ClickButton(wxWindow* button) {
  ASSERT_TRUE(button);
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

// The list's Perioscan手动更新, run from a running event loop, as a menu
// choice does in the program's main loop: the update's waits let the
// driver's pages load through it. It has ended when this returns.
void RunPerioscanUpdate(CLIReportWnd* list) {
  wxGUIEventLoop loop;
  wxTheApp->CallAfter([&] {
    list->OnCommand(ListCommandIds::kPerioscanUpdate);
    loop.Exit();
  });
  loop.Run();
}

// Perioscan手动更新 on a record: the update form searches the site for the
// record's title, the user picks the fourth of the candidates, and that one,
// not the first, is what the record keeps.
TEST_F(PerioscanProgramTest, ManualUpdateStoresTheCandidateTheUserPicked) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  frame_ = Start();
  ASSERT_TRUE(frame_) << "the start failed";
  IUserTable* database = GetSysManager()->GetDatabase();
  const std::int32_t id = ShownRecordToUpdate(frame_, database);
  ASSERT_NE(id, 0);
  CLIReportWnd* list = CLIReportWnd::GetRegistered();

  // The form searches with the record's title; the candidate list offers
  // the site's first page, and the user picks 标题4.
  std::vector<std::string> candidates;
  std::vector<std::string> said;
  int forms = 0;
  auto user = RecordBoxes(
      said,
      [&](wxWindow& form) {
        ++forms;
        ClickButton(Named<wxButton>(&form, "1"));
      },
      [&](FolIO::RecordChooserDlg& chooser) {
        wxListCtrl* rows = Folivex::Test::FindDescendant<wxListCtrl>(&chooser);
        ASSERT_TRUE(rows);
        for (long row = 0; row < rows->GetItemCount(); ++row)
          candidates.push_back(rows->GetItemText(row, 0).utf8_string());
        const auto picked = std::find(candidates.begin(), candidates.end(), Perioscan::Test::SiteTitle(4));
        ASSERT_NE(picked, candidates.end());
        rows->SetItemState(picked - candidates.begin(), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        chooser.UpdateWindowUI();
        ClickButton(chooser.FindWindow(wxID_OK));
      });
  RunPerioscanUpdate(list);
  auto stored = [&] {
    CComPtr<ILIRecord> now;
    Variant title;
    if (database->GetRecord(id, nullptr, &now) == S_OK && now) now->GetField(Variant(std::string("Title")), &title);
    return title.Type() == VT_BSTR ? title.StringValue() : std::string();
  };
  EXPECT_EQ(stored(), Perioscan::Test::SiteTitle(4))
      << "said: " << ::testing::PrintToString(said) << "; offered: " << ::testing::PrintToString(candidates)
      << "; searched: " << ::testing::PrintToString(site_.Log().expressions);
  EXPECT_EQ(forms, 1);
  EXPECT_EQ(said, std::vector<std::string>{});
  EXPECT_GT(candidates.size(), 4u) << "fewer candidates than the test picks among";
  EXPECT_TRUE(DispatchUntil([&] { return DownloadWindows() == 0; })) << "the update kept its browser views";
  EXPECT_TRUE(NoStrayWindows());
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// Perioscan手动更新 ends with what happened and nothing else: a site that
// fails is told as its failure alone, never followed by the list's "nothing
// found"; a form the user cancels ends without a word.
TEST_F(PerioscanProgramTest, AManualUpdateEndsWithItsOwnOutcomeOnly) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  frame_ = Start();
  ASSERT_TRUE(frame_) << "the start failed";
  ASSERT_NE(ShownRecordToUpdate(frame_, GetSysManager()->GetDatabase()), 0);
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  Perioscan::Test::SiteSettings failing;
  failing.status = 500;
  site_.Set(failing);
  const std::string host = site_.Base().substr(site_.Base().find("//") + 2);
  const struct {
    const char* label;
    const char* formButton;  // 1 检索, 2 取消
    std::vector<std::string> said;
  } rows[] = {
      {"the site answers 500", "1", {"更新|对不起，从期刊网站“" + host + "”下载失败：服务器内部错误。请重试。"}},
      {"the form cancelled", "2", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<std::string> said;
    auto user = RecordBoxes(
        said, [&](wxWindow& form) { ClickButton(Named<wxButton>(&form, row.formButton)); },
        [](FolIO::RecordChooserDlg& chooser) { chooser.EndModal(wxID_CANCEL); });
    RunPerioscanUpdate(list);
    EXPECT_EQ(said, row.said);
  }
  EXPECT_TRUE(DispatchUntil([&] { return DownloadWindows() == 0; })) << "the update kept its browser views";
  EXPECT_TRUE(NoStrayWindows());
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

}  // namespace
