// The journal pages in the running program, as a user reaches them: the
// 期刊抢先读 tab of the ribbon, a click on a journal, a click on its mark,
// 收藏设置 from the ribbon, and a second start that keeps the bookmarks
// and asks the journal service for nothing it has.
#include <gtest/gtest.h>

#include <wx/listbox.h>
#include <wx/stattext.h>

#include "Folivex/onlinesearch/journal/JourFirstDlg.h"
#include "Folivex/onlinesearch/journal/JournalBookmarks.h"
#include "Folivex/onlinesearch/journal/JournalFirstFolderView.h"
#include "Folivex/onlinesearch/journal/JournalSetDlg.h"
#include "Folivex/onlinesearch/tests/FakeJournalService.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/ui/CommandIds.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/WindowManager.h"

namespace {

using Folivex::Test::FindDescendant;
using Folivex::Test::OnModal;

class JournalTabTest : public Folivex::Test::AppStartFixture {
 protected:
  void ClickAt(const wxPoint& screen) { EXPECT_TRUE(Folivex::Test::ClickOnScreen(screen)); }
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
    wxRect text;
    ASSERT_TRUE(tree_->GetBoundingRect(item, text, true));
    wxPoint point(text.x + text.width / 2, text.y + text.height / 2);
    if (onMark) {
      int flags = 0;
      for (point.x = text.x - 1; point.x > 0; --point.x)
        if (tree_->HitTest(point, flags) == item && (flags & wxTREE_HITTEST_ONITEMSTATEICON)) break;
      ASSERT_GT(point.x, 0) << "no mark beside the journal";
    }
    ClickAt(tree_->ClientToScreen(point));
  }
  std::vector<JournalBookmark> Bookmarks() const {
    CJournalBookmarks bookmarks(folder_.Path() / "userconfig.xml");
    bookmarks.Load();
    return bookmarks.Items();
  }

  Folivex::Test::WindowManager manager_;
  Folivex::Test::FakeJournalService service_{folder_};
  CMainFrame* frame_ = nullptr;
  CJournalFirstFolderView* tree_ = nullptr;
  CJourFirstDlg* page_ = nullptr;
};

TEST_F(JournalTabTest, JournalsAreShownBookmarkedAndKeptOverARestart) {
  ASSERT_NO_FATAL_FAILURE(StartOnJournalTab());
  EXPECT_EQ(service_.ListRequests(), 1);

  ASSERT_NO_FATAL_FAILURE(ClickJournal(11, false));
  EXPECT_TRUE(DispatchUntil([&] { return Date() == "发布日期：2026-12-12"; }));

  ASSERT_NO_FATAL_FAILURE(ClickJournal(21, true));
  EXPECT_TRUE(DispatchUntil([&] { return Date() == "发布日期：2026-12-22"; }));
  ASSERT_EQ(Bookmarks().size(), 1u);
  EXPECT_EQ(tree_->GetChildrenCount(tree_->GetBookmarkBranch(), false), 1u);
  Settle(frame_);
  SaveScreenshot(frame_, "journal-tab.png");

  // 收藏设置: drop the bookmark, take another, OK.
  OnModal<CJournalSetDlg> user([&](CJournalSetDlg& dialog) {
    dialog.GetList()->SetSelection(0);
    dialog.Drop();
    wxTreeCtrl* tree = dialog.GetTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId branch = tree->GetFirstChild(tree->GetRootItem(), cookie);
    tree->SelectItem(tree->GetLastChild(branch));
    dialog.Choose();
    Settle(&dialog);
    SaveScreenshot(&dialog, "journal-tab-bookmark-dialog.png");
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
  });
  ASSERT_NO_FATAL_FAILURE(ClickRibbon(CommandIds::kJournalFirstSettings));
  ASSERT_TRUE(DispatchUntil([&] { return user.Count() == 1 && !Bookmarks().empty() && Bookmarks()[0].id == 12; }));
  ASSERT_TRUE(DispatchUntil([&] { return tree_->GetBookmarkedIds() == std::vector<std::int32_t>{12}; }));
  Close();

  ASSERT_NO_FATAL_FAILURE(StartOnJournalTab());
  EXPECT_EQ(service_.ListRequests(), 1);
  EXPECT_EQ(tree_->GetBookmarkedIds(), std::vector<std::int32_t>{12});
  // The first bookmark is shown at the start.
  EXPECT_TRUE(DispatchUntil([&] { return Date() == "发布日期：2026-12-13"; }));
  Close();
}

}  // namespace
