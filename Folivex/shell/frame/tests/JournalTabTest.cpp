// The journal pages in the running program, as a user reaches them: the
// 期刊抢先读 tab of the ribbon, a click on a journal, a click on its mark,
// 收藏设置 from the ribbon, and a second start that keeps the bookmarks
// and asks the journal service for nothing it has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/onlinesearch/journal/JourFirstDlg.h"
#include "Folivex/onlinesearch/journal/JournalBookmarks.h"
#include "Folivex/onlinesearch/journal/JournalFirstFolderView.h"
#include "Folivex/onlinesearch/journal/JournalSetDlg.h"
#include "Folivex/onlinesearch/tests/FakeJournalService.h"
#include "Folivex/recordview/pane/LiteratureDlg.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/DHTMLCtrl.h"
#include "tests/support/ChooserFolderPick.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/WebViewScript.h"
#include "tests/support/WindowManager.h"

namespace {

using Folivex::Test::FindDescendant;
using Folivex::Test::OnModal;

// Drives the started program by clicks on real screen points and waits for each result through
// DispatchUntil. The helpers use ASSERT, which ends only the helper itself, so a test wraps their
// calls in ASSERT_NO_FATAL_FAILURE to stop there too.
class JournalTabTest : public Folivex::Test::AppStartFixture {
 protected:
  void ClickAt(const wxPoint& screen) { EXPECT_TRUE(Folivex::Test::ClickOnScreen(screen)); }
  // Needs the ribbon tab that holds the command to be in front. The click lands in the middle of
  // the width and a third of the way down: a button 60 high is hit 20 below its top edge.
  void ClickRibbon(int command) {
    const wxRect button = frame_->GetRibbon()->GetCommandScreenRect(command);
    ASSERT_FALSE(button.IsEmpty()) << "the button " << command << " is not on the screen";
    ASSERT_TRUE(frame_->GetRibbon()->IsCommandEnabled(command)) << command;
    ClickAt(button.GetPosition() + wxPoint(button.width / 2, button.height / 3));
  }
  void StartOnJournalTab() {
    ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
    frame_ = Start();
    ASSERT_TRUE(frame_) << "the start failed";
    ShowJournalTab();
  }
  // Looks the tree and the page up afresh on each call, since a restart brings a new frame and the
  // old pointers must not be used. Waiting for journal 21 makes sure the list is filled before
  // ClickJournal asks for an item.
  void ShowJournalTab() {
    frame_->OnSelectRibbonTab(16);
    tree_ = FindDescendant<CJournalFirstFolderView>(frame_);
    page_ = FindDescendant<CJourFirstDlg>(frame_);
    ASSERT_TRUE(tree_ && page_);
    ASSERT_TRUE(DispatchUntil([&] { return tree_->IsShownOnScreen() && tree_->GetJournalItem(21).IsOk(); }));
    Settle(tree_);
  }
  std::string Date() const {
    return static_cast<wxStaticText*>(page_->FindWindow(CJourFirstDlg::kDateId))->GetLabel().utf8_string();
  }
  // A click on the journal's name, or on its bookmark mark.
  void ClickJournal(std::int32_t id, bool onMark) {
    const wxTreeItemId item = tree_->GetJournalItem(id);
    tree_->EnsureVisible(item);
    // The tree places its items anew when it paints.
    Settle(tree_);
    // With true the rectangle covers the label alone, in the tree's client coordinates, so the
    // mark lies to the left of it.
    wxRect text;
    ASSERT_TRUE(tree_->GetBoundingRect(item, text, true));
    wxPoint point(text.x + text.width / 2, text.y + text.height / 2);
    if (onMark) {
      int flags = 0;
      // Walks left from the label, pixel by pixel, until the hit is on this item's state icon. For
      // a label at x = 60 it tries 59, 58 and so on down to 1; reaching 0 means no mark was found.
      for (point.x = text.x - 1; point.x > 0; --point.x)
        if (tree_->HitTest(point, flags) == item && (flags & wxTREE_HITTEST_ONITEMSTATEICON)) break;
      ASSERT_GT(point.x, 0) << "no mark beside the journal";
    }
    ClickAt(tree_->ClientToScreen(point));
  }
  // Reads the settings file anew through an object of its own, so the tests see what was stored
  // and not what the running program holds in memory.
  std::vector<JournalBookmark> Bookmarks() const {
    CJournalBookmarks bookmarks(folder_.Path() / "userconfig.xml");
    bookmarks.Load();
    return bookmarks.Items();
  }

  Folivex::Test::WindowManager manager_;
  // Lives as long as the test and not just one start, so its request count runs on over Close and
  // a second Start.
  Folivex::Test::FakeJournalService service_{folder_};
  CMainFrame* frame_ = nullptr;
  CJournalFirstFolderView* tree_ = nullptr;
  CJourFirstDlg* page_ = nullptr;
};

TEST_F(JournalTabTest, JournalsAreShownBookmarkedAndKeptOverARestart) {
  ASSERT_NO_FATAL_FAILURE(StartOnJournalTab());
  EXPECT_EQ(service_.ListRequests(), 1);

  ASSERT_NO_FATAL_FAILURE(ClickJournal(11, false));
  // The expected dates differ by journal, 11 giving the 12th, 21 the 22nd and 12 the 13th, so the
  // date tells which journal the page shows.
  EXPECT_TRUE(DispatchUntil([&] { return Date() == "发布日期：2026-12-12"; }));

  ASSERT_NO_FATAL_FAILURE(ClickJournal(21, true));
  // A click on the mark must show the journal as well as bookmark it. The bookmark is read next
  // without another wait, so it has to be in the file by the time this date appears.
  EXPECT_TRUE(DispatchUntil([&] { return Date() == "发布日期：2026-12-22"; }));
  ASSERT_EQ(Bookmarks().size(), 1u);
  EXPECT_EQ(tree_->GetChildrenCount(tree_->GetBookmarkBranch(), false), 1u);
  Settle(frame_);
  SaveScreenshot(frame_, "journal-tab.png");

  // 收藏设置: drop the bookmark, take another, OK.
  OnModal<CJournalSetDlg> user([&](CJournalSetDlg& dialog) {
    // Runs while the dialog is open, so the handler has to be in place before the ribbon click.
    // The only entry here is journal 21, bookmarked above.
    dialog.GetList()->SetSelection(0);
    dialog.Drop();
    wxTreeCtrl* tree = dialog.GetTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId branch = tree->GetFirstChild(tree->GetRootItem(), cookie);
    // The last journal of the first branch; the check after the dialog expects it to be number 12.
    tree->SelectItem(tree->GetLastChild(branch));
    dialog.Choose();
    Settle(&dialog);
    SaveScreenshot(&dialog, "journal-tab-bookmark-dialog.png");
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
  });
  ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kJournalFirstSettings));
  // The emptiness test comes before the index because the list may be read while it holds no
  // bookmark.
  ASSERT_TRUE(DispatchUntil([&] { return user.Count() == 1 && !Bookmarks().empty() && Bookmarks()[0].id == 12; }));
  ASSERT_TRUE(DispatchUntil([&] { return tree_->GetBookmarkedIds() == std::vector<std::int32_t>{12}; }));
  Close();

  ASSERT_NO_FATAL_FAILURE(StartOnJournalTab());
  // Still 1 over both starts: the second start made no list request.
  EXPECT_EQ(service_.ListRequests(), 1);
  EXPECT_EQ(tree_->GetBookmarkedIds(), std::vector<std::int32_t>{12});
  // The first bookmark is shown at the start.
  EXPECT_TRUE(DispatchUntil([&] { return Date() == "发布日期：2026-12-13"; }));
  Close();
}

// Articles saved into the folder the literature page shows: back on 文献管理
// the folder lists them, and 所有 counts them, without the folder being
// chosen again.
TEST_F(JournalTabTest, SavedArticlesAreListedAndCountedInTheLibrarysFolder) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  frame_ = Start();
  ASSERT_TRUE(frame_) << "the start failed";
  frame_->OnSelectRibbonTab(11);
  auto* folders = FindDescendant<CLIFolderView>(frame_);
  auto* panel = FindDescendant<CLiteratureDlg>(frame_);
  auto* list = FindDescendant<CLIReportWnd>(frame_);
  ASSERT_TRUE(folders && panel && list);
  const auto all = [&] { return panel->GetCategoryTabs()->GetPageText(0).utf8_string(); };
  constexpr std::int32_t kTemporaryRecords = 3;
  ASSERT_TRUE(DispatchUntil(
      [&] { return folders->IsShownOnScreen() && folders->FindItemByIdFromRoot(kTemporaryRecords).IsOk(); }));
  const wxTreeItemId temporary = folders->FindItemByIdFromRoot(kTemporaryRecords);
  // Ties the id to the name, because the folder is selected by id here but picked by name in the
  // chooser later.
  ASSERT_EQ(folders->GetItemText(temporary).utf8_string(), "临时题录");
  folders->SelectItem(temporary);
  // Fixes the starting point at an empty, shown folder, so that the later count of 2 can come only
  // from the saved articles.
  ASSERT_TRUE(DispatchUntil([&] { return folders->GetShownItem() == temporary && all() == "所有(0)"; })) << all();

  ASSERT_NO_FATAL_FAILURE(ShowJournalTab());
  ASSERT_NO_FATAL_FAILURE(ClickJournal(11, false));
  wxWebView* view = page_->GetView()->GetWebView();
  // All three boxes must exist before the script below clicks the ones at index 0 and 2.
  ASSERT_TRUE(DispatchUntil([&] {
    return Folivex::Test::EvaluateInView(view, "document.querySelectorAll('input.jl-check').length") == "3";
  }));
  Folivex::Test::EvaluateInView(view, "document.querySelectorAll('input.jl-check')[0].click();"
                                      "document.querySelectorAll('input.jl-check')[2].click(); 'ok'");
  std::vector<std::string> said;
  // Stays empty if no chooser opens, which the test checks before it reads the offset.
  std::optional<wxPoint> chooserOffCentre;
  // Taking wxDialog catches both the chooser and the message box; the cast tells them apart.
  OnModal<wxDialog> user([&](wxDialog& dialog) {
    if (auto* box = dynamic_cast<CMessageBox*>(&dialog)) {
      said.push_back(box->FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
      box->EndModal(wxID_OK);
      return;
    }
    // The chooser stands over the middle of the window that asked for it.
    const wxRect chooser = dialog.GetScreenRect();
    const wxRect owner = wxGetTopLevelParent(dialog.GetParent())->GetScreenRect();
    // Centre minus centre: a chooser at x 300 and 400 wide over an owner at x 100 and 800 wide
    // gives 500 - 500 = 0.
    chooserOffCentre = (chooser.GetPosition() + chooser.GetSize() / 2) - (owner.GetPosition() + owner.GetSize() / 2);
    Folivex::Test::PickChooserFolder(dialog, "临时题录");
  });
  ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kJournalFirstSave));
  ASSERT_TRUE(DispatchUntil([&] { return !said.empty(); }));
  EXPECT_EQ(said, std::vector<std::string>{"成功导入 2 条数据！"});
  ASSERT_TRUE(chooserOffCentre);
  EXPECT_LE(std::abs(chooserOffCentre->x), 8) << "the folder chooser stands off its window's centre";
  EXPECT_LE(std::abs(chooserOffCentre->y), 8) << "the folder chooser stands off its window's centre";

  frame_->OnSelectRibbonTab(11);
  // Nothing selects the folder again after the save, so both the count and the rows must have been
  // refreshed by the program itself.
  EXPECT_TRUE(DispatchUntil([&] { return all() == "所有(2)" && list->GetItemCount() == 2; }))
      << all() << ", " << list->GetItemCount() << " rows";
  EXPECT_EQ(folders->GetShownItem(), folders->FindItemByIdFromRoot(kTemporaryRecords));
  Close();
}

}  // namespace
