// The folder tree and the literature list of the running program as a user
// meets them after a start: a folder the user sorted by a column comes back
// sorted, and the record editor shows the record of the row the list
// highlights, also when the sort lands after the first rows were shown.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/FrameTreeShown.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Platform/Variant.h"
#include "tests/support/FindDescendant.h"

namespace {

using Folivex::Test::FindDescendant;
using Folivex::Test::FolderTree;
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

}  // namespace
