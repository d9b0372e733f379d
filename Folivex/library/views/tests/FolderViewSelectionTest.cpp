// The folder tree against a stand-in literature list: the list is asked only
// once a selection has rested, a refusal puts the selection back, other
// windows select nodes and ask for the selected one, the display setting
// adds and removes virtual nodes, and refreshing rebuilds a subtree.

#include "Folivex/library/views/tests/LibraryViewsFixture.h"

#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"

namespace LibraryViewsTest {
namespace {

using namespace LibraryMessages;

class FolderViewSelection : public LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    ShowPage(true, false);
    ASSERT_TRUE(DispatchUntil([&] { return !fakeList->Of(WM_SHOW_RECORDS).empty(); }));
  }

  wxTreeItemId Item(std::int32_t id) const { return tree->FindItemByIdFromRoot(id); }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessage(Platform::MessageWindow::FromWindow(tree), message, wParam, lParam);
  }
  std::vector<ListShowRequest> Requests() const {
    std::vector<ListShowRequest> requests;
    for (const Received& r : fakeList->Of(WM_SHOW_RECORDS)) requests.push_back(*r.show);
    return requests;
  }
  std::int32_t SelectedId() const {
    std::int32_t id = -1;
    Send(WM_GET_SELECTED_FOLDER_ID, reinterpret_cast<WPARAM>(&id));
    return id;
  }
  // Waits until the selection timer has done its work, if it was started.
  void Rest() const {
    ASSERT_TRUE(DispatchUntil([&] { return !tree->IsSelectionPending(); }));
    ASSERT_TRUE(Drain());
  }
  // Selects like the user and waits past the selection timer.
  void SelectAndRest(std::int32_t id) {
    tree->SelectItem(Item(id));
    Rest();
  }
};

TEST_F(FolderViewSelection, TheFirstRequestReloadsFolder2) {
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, ListShowRequest::kNode);
  EXPECT_EQ(requests[0].nodeCode, 2);
  EXPECT_EQ(requests[0].force, 1) << "the first request after a rebuild reloads";
  EXPECT_EQ(requests[0].selectRecord, 0);
  EXPECT_EQ(tree->GetShownItem(), Item(2));
}

TEST_F(FolderViewSelection, AWalkThroughTheTreeAsksOnceForWhereItStops) {
  fakeList->Forget();
  for (const std::int32_t id : {3, 4, 5, 6, 53}) tree->SelectItem(Item(id));
  Rest();
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].nodeCode, 53);
  EXPECT_EQ(requests[0].force, 0);

  fakeList->Forget();
  tree->SelectItem(Item(3));
  tree->SelectItem(Item(53));
  Rest();
  EXPECT_TRUE(Requests().empty()) << "the shown node is not asked for again";

  SelectAndRest(55);
  requests = Requests();
  ASSERT_EQ(requests.size(), 1u) << "the strategy root empties the list";
  EXPECT_EQ(requests[0].nodeCode, 55);
}

TEST_F(FolderViewSelection, ARefusalPutsTheSelectionBack) {
  fakeList->answer = 0;
  fakeList->Forget();
  SelectAndRest(3);
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].nodeCode, 3);
  EXPECT_EQ(tree->GetSelection(), Item(2)) << "back on the node the list shows";
  EXPECT_EQ(tree->GetShownItem(), Item(2));
  EXPECT_EQ(tree->GetItemImage(Item(2)), kImageFolder2Open);
  EXPECT_EQ(tree->GetItemImage(Item(3)), kImageFolder3);
  Rest();
  EXPECT_EQ(Requests().size(), 1u) << "going back asks nothing";

  fakeList->answer = 1;
  SelectAndRest(3);
  EXPECT_EQ(tree->GetShownItem(), Item(3));
  EXPECT_EQ(tree->GetItemImage(Item(3)), kImageFolder3Open);
  EXPECT_EQ(tree->GetItemImage(Item(2)), kImageFolder2);
}

TEST_F(FolderViewSelection, OtherWindowsSelectNodes) {
  fakeList->Forget();
  FolderSelectRequest quiet{0, 0, 4};
  Send(WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&quiet));
  Rest();
  EXPECT_EQ(SelectedId(), 4);
  EXPECT_TRUE(Requests().empty()) << "without force the list is left alone";
  SelectAndRest(4);
  EXPECT_TRUE(Requests().empty()) << "the node counts as shown";

  FolderSelectRequest searched{1, 0, 53};
  Send(WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&searched), -1);
  Rest();
  EXPECT_EQ(SelectedId(), 53);
  EXPECT_TRUE(Requests().empty()) << "lParam -1 only moves the selection";

  FolderSelectRequest forced{1, 77, 3};
  Send(WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&forced));
  Rest();
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].nodeCode, 3);
  EXPECT_EQ(Requests()[0].selectRecord, 77);
  EXPECT_EQ(Requests()[0].force, 1);

  // A hidden virtual node is still shown in the list.
  tagFolderDisplay display;
  display.Import = false;
  GetOperateConfig().SetFolderDisplay(display);
  ASSERT_FALSE(Item(51).IsOk());
  fakeList->Forget();
  FolderSelectRequest hidden{1, 0, 51};
  Send(WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&hidden));
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].nodeCode, 51);
  EXPECT_EQ(tree->GetSelection(), Item(1));
  EXPECT_EQ(tree->GetShownItem(), Item(1));
}

TEST_F(FolderViewSelection, OtherWindowsAskForTheSelectedNode) {
  const std::int32_t folder = AddFolder(2, "综述");
  Send(WM_REFRESH_FOLDER, 2);
  const Ids records = AddRecords(folder, 3);
  SelectAndRest(folder);

  EXPECT_EQ(SelectedId(), folder);
  std::string name;
  Send(WM_GET_SELECTED_FOLDER_NAME, reinterpret_cast<WPARAM>(&name));
  EXPECT_EQ(name, "\\综述");
  const auto* node = reinterpret_cast<const FolderNodeData*>(Send(WM_GET_SELECTED_NODE));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->id, folder);

  std::string info;
  CComPtr<ILIRecordCollection> collection;
  Send(WM_GET_SELECTED_FOLDER_INFO, reinterpret_cast<WPARAM>(&collection), reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info, "Count=3;\\综述:" + std::to_string(records[0]) + "," + std::to_string(records[1]) + "," +
                      std::to_string(records[2]) + ";");
  ASSERT_TRUE(collection);
  std::int32_t count = 0;
  collection->GetCount(&count);
  EXPECT_EQ(count, 3);

  std::string backup;
  Send(WM_GET_FOLDER_INFO, static_cast<WPARAM>(folder), reinterpret_cast<LPARAM>(&backup));
  EXPECT_EQ(backup, info);

  SelectAndRest(53);
  EXPECT_EQ(SelectedId(), 53);
  name.clear();
  Send(WM_GET_SELECTED_FOLDER_NAME, reinterpret_cast<WPARAM>(&name));
  EXPECT_EQ(name, "") << "a virtual node has no folder name";
}

TEST_F(FolderViewSelection, TheDisplaySettingAddsAndRemovesNodesInTheirPlaces) {
  auto children = [&](std::int32_t id) {
    Ids ids;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(Item(id), cookie); child.IsOk();
         child = tree->GetNextChild(Item(id), cookie))
      ids.push_back(tree->GetItemNodeData(child)->id);
    return ids;
  };
  const Ids full = children(1);
  tagFolderDisplay display;
  display.Root = false;
  display.Recycle = false;
  GetOperateConfig().SetFolderDisplay(display);
  EXPECT_FALSE(Item(50).IsOk());
  EXPECT_FALSE(Item(52).IsOk());
  EXPECT_FALSE(Item(99).IsOk());
  EXPECT_EQ(tree->FindNodeData(52), nullptr) << "the nodes went with their items";

  display.Root = true;
  display.Modify = false;
  GetOperateConfig().SetFolderDisplay(display);
  EXPECT_EQ(children(50), (Ids{51, 53, 54}));
  const Ids withoutBin = children(1);
  EXPECT_EQ(std::find(withoutBin.begin(), withoutBin.end(), 50) - std::find(withoutBin.begin(), withoutBin.end(), 10), 1)
      << "after the last folder while the recycle bin is hidden";

  display.Modify = true;
  display.Recycle = true;
  GetOperateConfig().SetFolderDisplay(display);
  EXPECT_EQ(children(50), (Ids{51, 52, 53, 54}));
  EXPECT_EQ(children(1), full) << "the recycle bin last among the folders again, as at a start";

  // A top folder made later comes after the bin in the engine's order; the
  // tree keeps the bin last, read again or hidden and shown on its own.
  const std::int32_t made = AddFolder(1, "课题");
  Send(WM_REFRESH_FOLDER, 1);
  ASSERT_TRUE(Item(made).IsOk());
  auto expectBinLast = [&](const char* when) {
    const Ids shown = children(1);
    const auto bin = std::find(shown.begin(), shown.end(), 99);
    ASSERT_TRUE(bin != shown.end() && bin != shown.begin() && bin + 1 != shown.end()) << when;
    EXPECT_EQ(bin[-1], made) << when;
    EXPECT_EQ(bin[1], 50) << when;
  };
  expectBinLast("read again");
  display.Recycle = false;
  GetOperateConfig().SetFolderDisplay(display);
  display.Recycle = true;
  GetOperateConfig().SetFolderDisplay(display);
  expectBinLast("hidden and shown");
}

TEST_F(FolderViewSelection, RefreshingAFolderReadsItsSubtreeAgain) {
  const std::int32_t parent = AddFolder(3, "课题");
  Send(WM_REFRESH_FOLDER, 3);
  ASSERT_TRUE(Item(parent).IsOk());
  const std::int32_t child = AddFolder(parent, "子课题");
  EXPECT_FALSE(Item(child).IsOk());
  SelectAndRest(3);
  fakeList->Forget();
  tree->SetFocus();
  wxKeyEvent f5(wxEVT_KEY_DOWN);
  f5.m_keyCode = WXK_F5;
  tree->GetEventHandler()->ProcessEvent(f5);
  EXPECT_TRUE(Item(child).IsOk());
  ASSERT_EQ(Requests().size(), 1u) << "F5 shows the folder again";
  EXPECT_EQ(Requests()[0].force, 1);

  // The root's refresh builds the virtual nodes again, once.
  Send(WM_REFRESH_FOLDER, 1);
  EXPECT_TRUE(Item(52).IsOk());
  EXPECT_EQ(tree->GetItemNodeData(Item(52)), tree->FindNodeData(52));
  EXPECT_FALSE(tree->GetShownItem().IsOk()) << "the shown item went with the rebuilt subtree";

  SelectAndRest(3);
  fakeList->Forget();
  Send(WM_REFRESH_FOLDER, 0, 3);
  EXPECT_EQ(Requests().size(), 1u) << "the selected folder's records are shown again";
  Send(WM_REFRESH_FOLDER, 0, 4);
  Send(WM_REFRESH_FOLDER, 4711);
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(FolderViewSelection, AnOpenedDatabaseRebuildsTheTree) {
  SelectAndRest(4);
  const std::int32_t folder = AddFolder(3, "新建目录");
  fakeList->Forget();
  GetSysManager()->ReplaceDatabase(db);
  EXPECT_TRUE(Item(folder).IsOk());
  EXPECT_EQ(SelectedId(), 2);
  Rest();
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].nodeCode, 2);
  EXPECT_EQ(Requests()[0].force, 1);
}

TEST_F(FolderViewSelection, VirtualNodesExplainThemselves) {
  ASSERT_EQ(db->SetSysinfoText("LastSearch", 1, "WHERE Literature.Title LIKE '%癌%'___标题：癌"), S_OK);
  EXPECT_EQ(tree->GetQuerySql(57), "WHERE Literature.Title LIKE '%癌%'___标题：癌");
  wxTreeEvent tip(wxEVT_TREE_ITEM_GETTOOLTIP, tree, Item(57));
  tree->GetEventHandler()->ProcessEvent(tip);
  EXPECT_EQ(tip.GetToolTip().utf8_string(), "标题：癌");
  wxTreeEvent folderTip(wxEVT_TREE_ITEM_GETTOOLTIP, tree, Item(3));
  tree->GetEventHandler()->ProcessEvent(folderTip);
  EXPECT_TRUE(folderTip.GetToolTip().empty());
}

TEST_F(FolderViewSelection, KeysReachTheFolderCommandsAndAClickSwitchesLabelEditing) {
  const std::int32_t folder = AddFolder(2, "可以改名的目录");
  Send(WM_REFRESH_FOLDER, 2);
  SelectAndRest(folder);
  // The keys run the tree's own commands; stand-ins bound after them count
  // what reaches them.
  int deletes = 0;
  bool deleteEnabled = false;
  tree->Bind(wxEVT_MENU, [&](wxCommandEvent&) { tree->EditLabel(tree->GetSelection()); }, 32998);
  tree->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++deletes; }, 3046);
  const auto press = [&](int code) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    tree->GetEventHandler()->ProcessEvent(key);
  };
  press(WXK_DELETE);
  EXPECT_EQ(deletes, 1) << "the tree enables deleting a folder of the user's";
  tree->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& update) { update.Enable(deleteEnabled); }, 3046);
  press(WXK_DELETE);
  EXPECT_EQ(deletes, 1) << "the command is disabled";
  deleteEnabled = true;
  press(WXK_DELETE);
  EXPECT_EQ(deletes, 2);

  press(WXK_F2);
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetEditControl() != nullptr; })) << "F2 starts editing the label";
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetEditControl()->IsShownOnScreen(); }));
  ASSERT_TRUE(Drain());
  SaveScreenshot(tree, "folder-tree-label-editing.png");
  press(WXK_DELETE);
  EXPECT_EQ(deletes, 2) << "not while a label is edited";
  tree->EndEditLabel(tree->GetSelection(), true);
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetEditControl() == nullptr; }));

  const auto click = [&](std::int32_t id) {
    wxRect caption;
    if (!tree->GetBoundingRect(Item(id), caption, true)) return false;
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(caption.GetPosition() + wxPoint(3, caption.height / 2));
    up.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(up);
    return tree->HasFlag(wxTR_EDIT_LABELS);
  };
  EXPECT_TRUE(click(folder)) << "a folder of the user's";
  EXPECT_FALSE(click(2));
  EXPECT_FALSE(click(6)) << "an alert folder";
  EXPECT_FALSE(click(53)) << "a virtual node";
  EXPECT_TRUE(click(1)) << "the root folder";
  ASSERT_TRUE(Drain());
}

TEST_F(FolderViewSelection, TheFirstUseTipGoesOnTheStrategyNode) {
  wxRect caption;
  ASSERT_TRUE(tree->GetBoundingRect(Item(55), caption, true));
  EXPECT_EQ(tree->GetStrategyNodeScreenRect(), wxRect(tree->ClientToScreen(caption.GetTopLeft()), caption.GetSize()));
  tagFolderDisplay display;
  display.Search = false;
  GetOperateConfig().SetFolderDisplay(display);
  EXPECT_EQ(tree->GetStrategyNodeScreenRect(), wxRect(tree->ClientToScreen(wxPoint(0, 0)), wxSize()));
}

}  // namespace
}  // namespace LibraryViewsTest
