// The folder tree and the literature list of the running program as a user
// meets them after a start: a folder the user sorted by a column comes back
// sorted, and the record editor shows the record of the row the list
// highlights, also when the sort lands after the first rows were shown; a
// click on a folder gives the tree the keyboard, with real clicks and keys.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/FrameTreeShown.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Platform/Variant.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/PaintWait.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

using Folivex::Test::FindDescendant;
using Folivex::Test::FolderTree;
using Folivex::Test::OnModal;
using Folivex::Test::WaitFor;

constexpr int kTitleField = 7;
constexpr int kAuthorField = 16;

class FolderTreeAndListTest : public Folivex::Test::AppStartFixture {
 protected:
  ~FolderTreeAndListTest() override { CLIRecords::SetLoadEndHook({}); }

  // The row the list shows as the user's: focused and selected; -1 for none.
  static int HighlightedRow(const CLIReportWnd& list) {
    const int row = list.GetFocusedRow();
    return row >= 0 && list.GetItemState(row, wxLIST_STATE_SELECTED) ? row : -1;
  }

  // A real click on the caption of the folder's item.
  static testing::AssertionResult ClickFolder(CLIFolderView* tree, std::int32_t id) {
    return Folivex::Test::ClickOnWindow(
        tree,
        [tree, id] {
          const wxTreeItemId item = tree->FindItemByIdFromRoot(id);
          wxRect caption;
          if (!item.IsOk() || !tree->GetBoundingRect(item, caption, true)) return wxDefaultPosition;
          return tree->ClientToScreen(wxPoint(caption.x + std::min(caption.width / 2, 20), caption.y + caption.height / 2));
        },
        "the caption of folder " + std::to_string(id));
  }

  static std::int32_t SelectedId(const CLIFolderView* tree) {
    const FolderNodeData* node = tree->GetSelectedNodeData();
    return node ? node->id : -1;
  }

  static std::string Focus() {
    wxWindow* focus = wxWindow::FindFocus();
    return focus ? "the keyboard in a " + wxString(focus->GetClassInfo()->GetClassName()).utf8_string()
                 : std::string("the keyboard nowhere");
  }

  Folivex::Test::WindowManager manager_;
};

// 我的题录 sorted by 作者, then a new start: the load lists its first rows in
// the order it reads them, and only its end sorts them (this test holds the
// end until the editor shows the first row listed). Once the sort has
// landed, the highlighted row is the first of the sorted list, and the
// editor shows its record.
TEST_F(FolderTreeAndListTest, AStartOnASortedFolderShowsTheHighlightedRowsRecord) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  ASSERT_TRUE(Folivex::Test::FrameTreeShown(frame));
  CLIFolderView* tree = FolderTree(frame);
  ASSERT_TRUE(tree);
  const FolderNodeData* mine = tree->GetSelectedNodeData();
  ASSERT_TRUE(mine && mine->IsFolder());
  const std::int32_t folder = mine->id;
  // Read in this order, listed by author in the reverse one.
  const std::vector<std::pair<std::string, std::string>> records = {
      {"阿托伐他汀治疗高脂血症的疗效观察", "周明"}, {"Statin therapy in the elderly", "Miller J"},
      {"ctrlS test title", "Adams K"}};
  std::vector<std::int32_t> ids;
  for (const auto& [title, author] : records) {
    CComPtr<ILIRecord> record;
    ASSERT_EQ(mine->folder->NewRecord(&record), S_OK);
    ASSERT_EQ(record->PutField(Variant(std::int32_t{kTitleField}), Variant(title)), S_OK);
    ASSERT_EQ(record->PutField(Variant(std::int32_t{kAuthorField}), Variant(author)), S_OK);
    ASSERT_EQ(record->Save(), S_OK);
    Variant id;
    ASSERT_EQ(record->GetField(Variant(std::int32_t{0}), &id), S_OK);
    ids.push_back(static_cast<std::int32_t>(id.IntValue()));
  }
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(Folivex::Test::ShowFolder(folder, 0));
  ASSERT_TRUE(WaitFor([&] { return list->IsLoaded() && list->GetItemCount() == 3; }, "the folder's records listed"));
  ASSERT_EQ(list->GetRecordId(0), ids[0]) << "the records are read in the order they were stored";
  // 作者 as the user sorts by it: the folder remembers the order.
  const auto& columns = list->GetColumnData();
  const auto author = std::find(columns.begin(), columns.end(), kAuthorField);
  ASSERT_NE(author, columns.end()) << "the list shows 作者";
  list->OnColumnclick(static_cast<int>(author - columns.begin()));
  ASSERT_EQ(list->GetRecordId(0), ids[2]);
  Close();

  // Every load's end waits until the editor shows a row of the rows listed
  // and the tree has settled; a load replaced meanwhile ends at once.
  std::promise<void> shown;
  std::shared_future<void> release = shown.get_future().share();
  CLIRecords::SetLoadEndHook([release](const std::atomic<bool>& stop) {
    while (!stop && release.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    }
  });
  frame = Start();
  ASSERT_TRUE(frame) << "the second start failed";
  list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  auto* editor = FindDescendant<CEditHtmView>(frame);
  ASSERT_TRUE(editor);
  tree = FolderTree(frame);
  ASSERT_TRUE(tree);
  const bool firstShown = static_cast<bool>(WaitFor(
      [&] {
        return tree->IsBuilt() && !tree->IsSelectionPending() && !list->IsLoaded() && list->GetItemCount() == 3 &&
               editor->GetCurrentRecordId() != 0;
      },
      "a record of the first rows in the editor"));
  shown.set_value();
  ASSERT_TRUE(firstShown);
  const auto shownRecord = [&] {
    const int row = HighlightedRow(*list);
    return "row " + std::to_string(row) + " highlighted, record " +
           std::to_string(row >= 0 ? list->GetRecordId(row) : 0) + "; the editor shows record " +
           std::to_string(editor->GetCurrentRecordId());
  };
  EXPECT_TRUE(WaitFor(
      [&] {
        const int row = HighlightedRow(*list);
        return list->IsLoaded() && row >= 0 && list->GetRecordId(row) == editor->GetCurrentRecordId();
      },
      "the editor to show the highlighted row's record", shownRecord));
  std::vector<std::int32_t> listed;
  for (int row = 0; row < list->GetItemCount(); ++row) listed.push_back(list->GetRecordId(row));
  EXPECT_EQ(listed, (std::vector<std::int32_t>{ids[2], ids[1], ids[0]})) << "sorted by 作者";
  EXPECT_EQ(HighlightedRow(*list), 0) << shownRecord();
  EXPECT_EQ(editor->GetCurrentRecordId(), ids[2]) << shownRecord();
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// A click on a folder, then keys as the user types them: the arrows walk
// the tree, F2 (shown beside 重命名) edits the caption of a folder of the
// user's, and Delete asks its question about the folder.
TEST_F(FolderTreeAndListTest, TheTreeTakesTheKeysAfterAClick) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  ASSERT_TRUE(Folivex::Test::FrameTreeShown(frame));
  CLIFolderView* tree = FolderTree(frame);
  ASSERT_TRUE(tree);
  constexpr std::int32_t kMine = 2;
  constexpr std::int32_t kTemporary = 3;
  const FolderNodeData* mine = tree->GetItemNodeData(tree->FindItemByIdFromRoot(kMine));
  ASSERT_TRUE(mine && mine->IsFolder());
  CComPtr<ILIFolder> own;
  ASSERT_EQ(mine->folder->AddChildFolder("课题资料", &own), S_OK);
  ASSERT_TRUE(own);
  std::int32_t ownId = 0;
  ASSERT_EQ(own->GetId(&ownId), S_OK);
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_REFRESH_FOLDER, kMine, 0);
  ASSERT_TRUE(WaitFor([&] { return tree->FindItemByIdFromRoot(ownId).IsOk(); }, "the new folder in the tree"));
  tree->Expand(tree->FindItemByIdFromRoot(kMine));
  Settle(tree);

  wxUIActionSimulator keys;
  const auto press = [&](int key, const std::string& what, const std::function<bool()>& done) {
    keys.Char(key);
    return WaitFor(done, what, [&] { return "folder " + std::to_string(SelectedId(tree)) + " selected, " + Focus(); });
  };
  // The list's load after the click takes nothing from the tree.
  ASSERT_TRUE(ClickFolder(tree, kMine));
  ASSERT_TRUE(WaitFor([&] { return SelectedId(tree) == kMine && !tree->IsSelectionPending(); }, "我的题录 selected"));
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == tree; }, "the keyboard in the tree", Focus));
  EXPECT_TRUE(press(WXK_DOWN, "Down to the folder below 我的题录", [&] { return SelectedId(tree) == ownId; }));
  EXPECT_TRUE(press(WXK_DOWN, "Down to 临时题录", [&] { return SelectedId(tree) == kTemporary; }));
  EXPECT_TRUE(press(WXK_UP, "Up to the folder again", [&] { return SelectedId(tree) == ownId; }));

  // A click on the folder while another is selected: no slow second click
  // that would start the caption's edit by itself.
  EXPECT_TRUE(press(WXK_DOWN, "Down to 临时题录 again", [&] { return SelectedId(tree) == kTemporary; }));
  ASSERT_TRUE(ClickFolder(tree, ownId));
  ASSERT_TRUE(WaitFor([&] { return SelectedId(tree) == ownId && !tree->IsSelectionPending(); }, "课题资料 selected"));
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  ASSERT_EQ(tree->GetEditControl(), nullptr);
  const auto editing = [&] { return tree->GetEditControl() && tree->GetEditControl()->IsShownOnScreen(); };
  EXPECT_TRUE(press(WXK_F2, "F2 to edit the caption", editing));
  if (tree->GetEditControl()) {
    Settle(tree);
    SaveScreenshot(frame, "folder-tree-f2.png");
    keys.Text("2024");
    ASSERT_TRUE(Folivex::Test::DispatchInput());
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return tree->GetEditControl() == nullptr; }, "the caption editor closed by Return"));
  }
  const auto storedName = [&] {
    CComPtr<ILIFolder> stored;
    std::string name;
    if (GetSysManager()->GetDatabase()->GetFolder(ownId, &stored) == S_OK && stored) stored->GetName(&name);
    return name;
  };
  EXPECT_TRUE(WaitFor([&] { return storedName() == "2024"; }, "the folder renamed 2024", storedName));
  EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == tree; }, "the keyboard back in the tree", Focus));
  // Escape drops a caption typed after F2.
  EXPECT_TRUE(press(WXK_F2, "F2 to edit the caption again", editing));
  if (tree->GetEditControl()) {
    keys.Text("x");
    ASSERT_TRUE(Folivex::Test::DispatchInput());
    keys.Char(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return tree->GetEditControl() == nullptr; }, "the caption editor closed by Escape"));
  }
  EXPECT_EQ(tree->GetItemText(tree->FindItemByIdFromRoot(ownId)).utf8_string(), "2024");
  EXPECT_EQ(storedName(), "2024");
  std::vector<std::string> asked;
  OnModal<CMessageBox> question([&](CMessageBox& box) {
    auto* text = dynamic_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId));
    asked.push_back(text ? text->GetLabel().utf8_string() : std::string());
    box.EndModal(IDNO);
  });
  EXPECT_TRUE(press(WXK_DELETE, "Delete's question", [&] { return question.Count() == 1; }));
  for (std::string& text : asked) std::erase(text, '\n');
  EXPECT_EQ(asked, (std::vector<std::string>{"确实要将\"2024\"及其所含有的所有题录移入回收站吗？"}));
  EXPECT_TRUE(tree->FindItemByIdFromRoot(ownId).IsOk()) << "否 keeps the folder";
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

}  // namespace
