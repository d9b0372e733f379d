// The literature page over a database with a few hundred records: the tree
// builds itself on its first activation, the list shows the selected
// folder's records and makes the first one current, alert folders show their
// red counts, and the page is photographed.

#include "Folivex/library/views/tests/LibraryViewsFixture.h"

#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/LIFolderView.h"

#include <wx/frame.h>

#include <algorithm>

namespace LibraryViewsTest {
namespace {

using namespace LibraryMessages;

class FolderViewPage : public LibraryViewsFixture {
 protected:
  wxTreeItemId Item(std::int32_t id) const { return tree->FindItemByIdFromRoot(id); }
  std::int32_t SelectedId() const {
    std::int32_t id = -1;
    SendMessage(Platform::MessageWindow::FromWindow(tree), WM_GET_SELECTED_FOLDER_ID, reinterpret_cast<WPARAM>(&id));
    return id;
  }
};

TEST_F(FolderViewPage, ShowsTheFoldersAndTheRecordsOfTheSelectedOne) {
  const Ids mine = AddRecords(2, 320, 4);
  const std::int32_t reviews = AddFolder(2, "综述文献");
  const Ids reviewIds = AddRecords(reviews, 45, 3);
  AddRecords(7, 12, 1);
  AddRecords(8, 3);
  ShowPage();

  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem().IsOk(); })) << "the timer asked the list";
  ASSERT_TRUE(WaitForList());
  EXPECT_TRUE(tree->IsBuilt());
  EXPECT_EQ(SelectedId(), 2) << "a rebuild selects folder 2";
  EXPECT_EQ(ListedIds(), mine);

  const wxTreeItemId root = Item(1);
  ASSERT_TRUE(root.IsOk());
  EXPECT_EQ(tree->GetItemText(root).utf8_string(), "我的文献库");
  EXPECT_TRUE(tree->IsBold(root));
  for (const std::int32_t id : {2, 3, 4, 5, 6, 10, 99, 50, 51, 52, 53, 54, 55})
    EXPECT_TRUE(Item(id).IsOk()) << id;
  EXPECT_EQ(tree->GetItemParent(Item(51)), Item(50));
  EXPECT_EQ(tree->GetItemParent(Item(reviews)), Item(2));

  // The page frame heard of the first row.
  const auto changes = pageFrame->Of(WM_RECORD_CHANGED);
  ASSERT_FALSE(changes.empty());
  ASSERT_TRUE(changes.back().change);
  EXPECT_EQ(changes.back().change->kind, RecordChangeRequest::kRecordId);
  EXPECT_EQ(changes.back().change->recordId, mine.front());
  EXPECT_EQ(changes.back().change->show, 1);
  EXPECT_EQ(changes.back().change->sourceNode, 2);
  EXPECT_EQ(list->GetFocusedRow(), 0);

  // Alert folders count their unread records.
  EXPECT_EQ(tree->GetNewCount(Item(7)), 12);
  EXPECT_EQ(tree->GetNewCount(Item(8)), 0);
  EXPECT_EQ(tree->GetNewCount(Item(2)), 0) << "only alert folders count";

  tree->SelectItem(Item(reviews));
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem() == Item(reviews); }));
  ASSERT_TRUE(WaitForList());
  EXPECT_EQ(ListedIds(), reviewIds);
  EXPECT_EQ(pageFrame->Of(WM_RECORD_CHANGED).back().change->recordId, reviewIds.front());

  tree->SelectItem(Item(2));
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem() == Item(2); }));
  ASSERT_TRUE(WaitForList());
  tree->Expand(Item(50));
  tree->Expand(Item(6));
  list->SetFocus();
  SaveScreenshot(frame, "literature-page.png");
}

TEST_F(FolderViewPage, VirtualNodesShowTheirRules) {
  const Ids records = AddRecords(3, 30);
  ASSERT_EQ(db->SetNamedValue("LastImportIDs",
                              std::to_string(records[4]) + "," + std::to_string(records[7])),
            S_OK);
  ShowPage();
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem().IsOk(); }));

  tree->SelectItem(Item(51));
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem() == Item(51); }));
  ASSERT_TRUE(WaitForList());
  EXPECT_EQ(ListedIds(), (Ids{records[4], records[7]}));
  EXPECT_EQ(list->GetSourceNodeCode(), 51);

  tree->SelectItem(Item(50));
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem() == Item(50); }));
  ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() == 0; })) << "the group node empties the list";
  const auto changes = pageFrame->Of(WM_RECORD_CHANGED);
  ASSERT_TRUE(changes.back().change);
  EXPECT_EQ(changes.back().change->kind, RecordChangeRequest::kNoRecord);
}

TEST_F(FolderViewPage, RecordsStoredFromElsewhereAreShownWhereTheListTakesThemIn) {
  const std::int32_t target = AddFolder(3, "导入目录");
  AddRecords(target, 4);
  AddRecords(4, 3);
  // Where the records' own folder path puts them, below the folder named.
  const std::int32_t byPath = AddFolder(AddFolder(target, "按路径"), "第二层");
  AddRecords(byPath, 1);
  // The shown node, the folder the notice names (0: not known), the folder
  // the records go to (0: the one named), whether the list shows the node
  // again with the first new record current.
  const struct {
    const char* label;
    std::int32_t shown;
    std::int32_t named;
    std::int32_t storedIn;
    bool shownAgain;
  } cases[] = {
      {"the target folder, which listed nothing new so far", target, target, 0, true},
      {"the target folder, named as not known", target, 0, 0, true},
      {"the last import", kLastImportNode, target, 0, true},
      {"the recently changed records", kModifiedNode, target, 0, true},
      {"another folder", 4, target, 0, false},
      {"the last import, with the folder's node rebuilt below the root", kLastImportNode, 1, 0, true},
      {"a folder two levels below the target, which a record's path names", byPath, target, byPath, true},
  };
  ShowPage();
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem().IsOk(); }));
  FakeWindow panel(WindowNumbers::LiteratureDlg);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    tree->SelectItem(Item(c.shown));
    ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem() == Item(c.shown); }));
    ASSERT_TRUE(WaitForList());
    ASSERT_TRUE(Drain());
    const Ids before = ListedIds();
    pageFrame->Forget();
    panel.Forget();

    // As an import stores them: the records, a subfolder made on the way,
    // the ids kept as the last import; then the one notice.
    const std::int32_t made = AddFolder(target, "子目录" + std::to_string(&c - cases));
    const Ids added = AddRecords(c.storedIn != 0 ? c.storedIn : target, 2);
    ASSERT_EQ(db->SetNamedValue("LastImportIDs", std::to_string(added[0]) + "," + std::to_string(added[1])), S_OK);
    NotifyRecordsImported(c.named);

    EXPECT_TRUE(Item(made).IsOk() || c.named == 0) << "the folder's node was not read again";
    EXPECT_EQ(tree->GetShownItem(), Item(c.shown));
    EXPECT_EQ(tree->GetSelection(), Item(c.shown));
    if (!c.shownAgain) {
      ASSERT_TRUE(Drain());
      EXPECT_EQ(ListedIds(), before);
      EXPECT_TRUE(pageFrame->Of(WM_RECORD_CHANGED).empty());
      continue;
    }
    ASSERT_TRUE(DispatchUntil([&] {
      const auto changes = pageFrame->Of(WM_RECORD_CHANGED);
      return !changes.empty() && changes.back().change && changes.back().change->recordId == added[0];
    })) << "the record view was not given the first new record";
    ASSERT_TRUE(WaitForList());
    const Ids listed = ListedIds();
    for (const std::int32_t id : added)
      EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end()) << id;
    // Once the list's last word on the load has come: the new records
    // selected, and the "所有" tab counting what the list holds.
    ASSERT_TRUE(Drain());
    EXPECT_EQ(list->GetSelectedRows().size(), 2u) << "the new records are selected";
    std::optional<LPARAM> all;
    for (const Received& r : panel.Of(WM_CATEGORY_COUNT))
      if (r.wParam == 0) all = r.lParam;
    EXPECT_EQ(all, std::optional<LPARAM>(static_cast<LPARAM>(listed.size())));
  }
}

TEST_F(FolderViewPage, TheRememberedNodeIsSelectedAgainAndStoredOnClose) {
  const std::int32_t folder = AddFolder(3, "会议资料");
  const Ids records = AddRecords(folder, 25);
  profile.WriteProfileInt("SelFolder", "ID", folder);
  ShowPage();
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem() == Item(folder); }));
  ASSERT_TRUE(WaitForList());
  EXPECT_EQ(ListedIds(), records);
  EXPECT_EQ(tree->GetSelection(), Item(folder));

  // The folder keeps the list's order when the tree goes.
  list->SortBy(7, false);
  ClosePage();
  EXPECT_EQ(profile.GetProfileInt("SelFolder", "ID", 0), folder);
  CComPtr<ILIFolder> stored;
  ASSERT_EQ(db->GetFolder(folder, &stored), S_OK);
  std::string sort;
  stored->GetSortText(&sort);
  EXPECT_EQ(sort, "Title__0");

  // A virtual node is remembered by its code; the folder's order comes back
  // with it.
  ShowPage();
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem() == Item(folder); }));
  ASSERT_TRUE(WaitForList());
  EXPECT_EQ(list->GetCurrentSort().fieldId, 7);
  EXPECT_FALSE(list->GetCurrentSort().ascending);
  tree->SelectItem(Item(53));
  ClosePage();
  EXPECT_EQ(profile.GetProfileInt("SelFolder", "ID", 0), 53);
}

TEST_F(FolderViewPage, AFolderThatIsGoneLeavesTheRootSelected) {
  profile.WriteProfileInt("SelFolder", "ID", 4711);
  ShowPage();
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem().IsOk(); }));
  EXPECT_EQ(tree->GetShownItem(), Item(1));
  EXPECT_EQ(SelectedId(), 1);
}

// A tree 3,000 levels deep is built and built again after an import: every
// folder below its parent, a folder below an alert folder marked from its
// parent's node, and the rebuilt subtree whole, with no node left over.
TEST_F(FolderViewPage, ATreeThousandsOfLevelsDeepIsBuiltAndRebuilt) {
  // Folder 1000 + n is d<n>, below d<n-1>, below folder 2; 5001 and 5002 lie
  // below the alert folder 7.
  Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
          "INSERT INTO Folder(FOID,Name,ParentID,OrderNum) SELECT 1000+i,'d'||i,CASE i WHEN 1 THEN 2 ELSE 999+i END,1 "
          "FROM n");
  Execute("INSERT INTO Folder(FOID,Name,ParentID,OrderNum) VALUES(5001,'速递下',7,1),(5002,'再下一层',5001,1)");
  ShowPage();
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem().IsOk(); }));
  const auto expectWhole = [&] {
    for (const std::int32_t id : {1001, 2000, 4000}) {
      const FolderNodeData* node = tree->FindNodeData(id);
      ASSERT_NE(node, nullptr) << id;
      ASSERT_TRUE(node->item) << id;
      EXPECT_EQ(tree->GetItemParent(wxTreeItemId(node->item)), wxTreeItemId(tree->FindNodeData(node->parentId)->item))
          << id;
      EXPECT_FALSE(node->alert) << id;
    }
    EXPECT_EQ(tree->GetItemText(wxTreeItemId(tree->FindNodeData(4000)->item)).utf8_string(), "d3000");
    ASSERT_NE(tree->FindNodeData(5002), nullptr);
    EXPECT_TRUE(tree->FindNodeData(5002)->alert) << "below an alert folder";
  };
  expectWhole();
  const std::size_t items = tree->GetCount();

  AddRecords(4000, 1);
  NotifyRecordsImported(2);
  expectWhole();
  EXPECT_EQ(tree->GetCount(), items);
}

}  // namespace
}  // namespace LibraryViewsTest
