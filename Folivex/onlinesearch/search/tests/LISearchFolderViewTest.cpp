// The search tree alone: its nodes, look-ups, pictures and clicks.

#include "Folivex/onlinesearch/search/LISearchFolderView.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "Folivex/core/MainFrameServices.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UseHabit.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// The main frame as the tree sees it: only its tips are noted.
class TipNotingFrame : public IMainFrameServices {
 public:
  int GetCurRibbonTabId() const override { return 0; }
  bool IsCommandEnabled(int) const override { return false; }
  bool ExecuteCommand(int) override { return false; }
  void SetCommandText(int, const std::string&) override {}
  void NewDatabase() override {}
  void OpenDatabaseFile(const std::string&) override {}
  void HideSearchTreeTip() override { ++hidden; }
  void ShowBrowserTip(std::function<std::optional<ScreenRect>()>) override {}
  // Counts the hide calls, so a test can tell no call from one call and from a repeated one.
  int hidden = 0;
};

class LISearchFolderViewTest : public testing::Test {
 protected:
  // The temporary program folder is a fixture member, so it exists before this runs. The use-habit
  // singleton is reset before the tree is built, so no records carry over from an earlier test.
  void SetUp() override {
    CUseHabit::ResetInstance();
    frame_ = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(300, 500));
    tree_ = new CLISearchFolderView(frame_, 1051);
    frame_->Show();
    // The tests click at coordinates, so the tree is given the frame's client size here rather
    // than left to a later size event.
    tree_->SetSize(frame_->GetClientSize());
  }
  void TearDown() override {
    // The frame is the tree's parent and destroys it too, so tree_ must not be deleted separately.
    delete frame_;
    CUseHabit::ResetInstance();
    CSysManagerHolder::Reset();
  }

  // A left click at the point, as the tree gets it.
  void ClickAt(const wxPoint& point) {
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(point);
    click.SetEventObject(tree_);
    tree_->ProcessWindowEvent(click);
  }
  std::string SavedUses() {
    // The records are read back from disk, so they have to be saved first.
    CUseHabit::Instance().Save();
    return home_.ReadFile("UseHabit.xml");
  }

  Folivex::Test::TempProgramFolder home_;
  wxFrame* frame_ = nullptr;
  CLISearchFolderView* tree_ = nullptr;
};

TEST_F(LISearchFolderViewTest, FindsNodesDepthFirst) {
  const wxTreeItemId browserPubMed = tree_->FindItemByData(31);
  ASSERT_TRUE(browserPubMed.IsOk());
  EXPECT_EQ(tree_->GetItemText(tree_->GetItemParent(browserPubMed)).utf8_string(), "浏览器检索");
  EXPECT_EQ(tree_->GetItemText(tree_->FindItemByData(3)).utf8_string(), "PubMed");
  EXPECT_FALSE(tree_->FindItemByData(99).IsOk());
  // Code 3 exists in the tree but not under node 30, so a search starting there must fail.
  EXPECT_FALSE(tree_->FindItemByData(3, tree_->FindItemByData(30)).IsOk()) << "only below the start";
  EXPECT_EQ(tree_->GetSelection(), tree_->FindItemByData(3));
  EXPECT_EQ(tree_->GetTaskNodeMap().size(), 4u);
  EXPECT_FALSE(tree_->IsExpanded(tree_->FindItemByData(50)));
}

TEST_F(LISearchFolderViewTest, ExpandingAFolderSwapsItsPicture) {
  const wxTreeItemId browser = tree_->FindItemByData(30);
  EXPECT_EQ(tree_->GetItemImage(browser), 1) << "expanded at creation";
  tree_->Collapse(browser);
  EXPECT_EQ(tree_->GetItemImage(browser), 0);
  tree_->Expand(browser);
  EXPECT_EQ(tree_->GetItemImage(browser), 1);
  const wxTreeItemId autoUpdate = tree_->FindItemByData(50);
  tree_->Expand(autoUpdate);
  EXPECT_EQ(tree_->GetItemImage(autoUpdate), 0) << "the auto-update nodes keep theirs";
}

TEST_F(LISearchFolderViewTest, TheBrowserPubMedRectangle) {
  wxRect label;
  ASSERT_TRUE(tree_->GetBoundingRect(tree_->FindItemByData(31), label, true));
  EXPECT_EQ(tree_->GetBrowserPubMedRect(), wxRect(tree_->ClientToScreen(label.GetPosition()), label.GetSize()));
  // With node 31 gone there is no label to measure, and the expected result becomes an empty
  // rectangle at the tree's client origin, still in screen coordinates.
  tree_->Delete(tree_->FindItemByData(31));
  EXPECT_EQ(tree_->GetBrowserPubMedRect(), wxRect(tree_->ClientToScreen(wxPoint(0, 0)), wxSize(0, 0)));
}

TEST_F(LISearchFolderViewTest, AClickRecordsTheNodesUseAndEmptySpaceNothing) {
  // An unrelated record goes in first, so the check for a missing OnlineSearch entry does not run
  // on an empty use list.
  CUseHabit::Instance().AddRecord("os", "", "1");
  ClickAt(wxPoint(tree_->GetClientSize().x - 2, tree_->GetClientSize().y - 2));
  EXPECT_EQ(SavedUses().find("OnlineSearch"), std::string::npos);
  wxRect cnki;
  ASSERT_TRUE(tree_->GetBoundingRect(tree_->FindItemByData(4), cnki, true));
  ClickAt(cnki.GetPosition() + wxPoint(3, 3));
  EXPECT_NE(SavedUses().find("<OnlineSearchCnki"), std::string::npos);
}

TEST_F(LISearchFolderViewTest, AClickOnANodeOutsideTheBrowserBranchHidesTheTreeTip) {
  TipNotingFrame frame;
  SetMainFrameServices(&frame);
  auto clickNode = [&](int code) {
    // A failed ASSERT here leaves only the lambda, so the loop goes on and the frame pointer is
    // still cleared at the end.
    wxRect node;
    ASSERT_TRUE(tree_->GetBoundingRect(tree_->FindItemByData(code), node, true)) << code;
    ClickAt(node.GetPosition() + wxPoint(3, 3));
  };
  // Each pair is a node code and the expected number of hide calls. Codes 31 and 34 leave the tip
  // alone, as does 50, while the folder node 30 itself hides it.
  const std::pair<int, int> cases[] = {{31, 0}, {34, 0}, {50, 0}, {0, 1}, {4, 1}, {30, 1}};
  for (const auto& [code, hidden] : cases) {
    frame.hidden = 0;
    clickNode(code);
    EXPECT_EQ(frame.hidden, hidden) << code;
  }
  // The count is still 1 from the last case, node 30, so a hide call here would make it 2.
  ClickAt(wxPoint(tree_->GetClientSize().x - 2, tree_->GetClientSize().y - 2));
  EXPECT_EQ(frame.hidden, 1) << "empty space changes no tip";
  // The noting frame is local to this test, so the global pointer to it is cleared before it goes
  // out of scope.
  SetMainFrameServices(nullptr);
}

}  // namespace
