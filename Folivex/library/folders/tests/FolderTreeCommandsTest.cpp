// The folder tree's commands on a database of its own, in real windows
// against a stand-in literature list: new folders and renames by label
// editing, copy, move and merge, the folder clipboard, record drops,
// deleting into the recycle bin and restoring, sibling orders, strategies,
// the database commands, the attribute sheet, the context menu and the
// toolbar.

#include "Folivex/library/views/tests/LibraryViewsFixture.h"

#include "FolIO/IExportManage.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IRows.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "FolIO/UserTable.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/IExportDialog.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/importmanage/ui/ImportSourceDlg.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/core/ClipboardFormats.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UndoRecord.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/folders/FolderTreeMenus.h"
#include "Folivex/library/records/RecordBlock.h"
#include "Folivex/library/views/FolderTreeRequests.h"
#include "Folivex/library/views/LILeftFolderWnd.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/tools/ToolHooks.h"
#include "Folivex/tools/search/LocalSearchDlg.h"
#include "Folivex/ui/AttribPage.h"
#include "Folivex/ui/LiFolderSheet.h"
#include "Folivex/ui/SetDBPasswordDlg.h"
#include "Folivex/ui/WaitBox.h"
#include "Folivex/ui/tests/OpenDatabaseGuiHelpers.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComObject.h"
#include "Platform/Guid.h"
#include "Platform/MemoryStream.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"

#include <gtk/gtk.h>
#include <algorithm>
#include <fstream>
#include <filesystem>
#include <optional>
#include <sstream>
#include <wx/clipbrd.h>
#include <wx/app.h>
#include <wx/dataobj.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

namespace LibraryViewsTest {
// Named: the command numbers it uses stay out of the tests built with it.
namespace FolderTreeCommandsCases {

using namespace FolderCommand;
using OpenDatabaseTest::MessageBoxes;

constexpr const char* kStrategyMarker = "{13E89FCC-1BDA-4be9-8AC9-FBC138A8B521}";

SqlConnection Sql(IUserTable* database) {
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection));
  return SqlConnection(connection.Get());
}

// The screen where a popup menu shows, around the window, as a PNG of the
// build's screenshots.
void SaveScreenArea(wxWindow* around, const std::string& name) {
  const wxRect area = wxGetTopLevelParent(around)->GetScreenRect();
  GdkWindow* root = gdk_get_default_root_window();
  gdk_display_sync(gdk_window_get_display(root));
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, area.x, area.y, area.width, area.height);
  ASSERT_NE(pixels, nullptr);
  const std::filesystem::path folder = Folivex::Test::BuildProgramFolder().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(gdk_pixbuf_save(pixels, (folder / name).c_str(), "png", nullptr, nullptr));
  g_object_unref(pixels);
}

class FolderTreeCommands : public LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    // The strategy commands open the local search of the tools.
    RegisterLibraryToolHooks();
    ASSERT_EQ(db->SetNamedValue("TID", "{6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F}"), S_OK);
    a = AddFolder(2, "A");
    b = AddFolder(2, "B");
    c = AddFolder(2, "C");
    a1 = AddFolder(a, "A1");
    recordsOfA = AddRecords(a, 3);
    ShowPage(true, WithList());
    if (WithList())
      ASSERT_TRUE(WaitForList());
    else
      ASSERT_TRUE(DispatchUntil([&] { return !fakeList->Of(WM_SHOW_RECORDS).empty(); }));
    SetUndoRecordTarget(&undo);
  }
  // The real literature list, which files the records of the tree's paste
  // and drops, instead of the stand-in.
  virtual bool WithList() const { return false; }
  void TearDown() override {
    SetUndoRecordTarget(nullptr);
    if (wxTheClipboard->Open()) {
      wxTheClipboard->Clear();
      wxTheClipboard->Close();
    }
    LibraryViewsFixture::TearDown();
  }

  wxTreeItemId Item(std::int32_t id) const { return tree->FindItemByIdFromRoot(id); }
  void Select(std::int32_t id) {
    tree->SelectItem(Item(id));
    ASSERT_TRUE(Drain());
  }
  // Empties the clipboard and waits until the tree's view of it, over the
  // selected folder, says so.
  void EmptyClipboard() {
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    ASSERT_TRUE(DispatchUntil([&] { return tree->UpdateCommand(kPaste) == CommandState::kDisabled; }))
        << "something on the clipboard";
  }
  bool Run(int command) {
    const bool done = tree->DoCommand(command);
    EXPECT_TRUE(Drain());
    return done;
  }
  std::vector<std::string> Captions(std::int32_t parent) const {
    std::vector<std::string> captions;
    const wxTreeItemId item = Item(parent);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
      captions.push_back(tree->GetItemText(child).utf8_string());
    return captions;
  }
  // The children of a folder as the database orders them, "name:order".
  std::vector<std::string> Orders(std::int32_t parent) const {
    std::vector<std::string> orders;
    Sql(db.Get()).ForEach("SELECT Name,OrderNum FROM Folder WHERE ParentID=? ORDER BY OrderNum,FOID",
                          {Variant(parent)}, [&](int, const char* const* v, const int*) {
                            orders.push_back(std::string(v[0]) + ":" + v[1]);
                            return 1;
                          });
    return orders;
  }
  std::int32_t FolderId(std::int32_t parent, const std::string& name) const {
    const std::string id = Sql(db.Get()).Scalar("SELECT FOID FROM Folder WHERE ParentID=? AND Name=?",
                                                {Variant(parent), Variant(name)});
    return id.empty() ? 0 : std::stoi(id);
  }
  int RecordCount(std::int32_t folder) const {
    return std::stoi(Sql(db.Get()).Scalar("SELECT COUNT(*) FROM FolderNexus WHERE FOID=?", {Variant(folder)}));
  }
  // Ends the open label edit as Enter (accept) or Esc would, with `text`.
  void EndEdit(const std::string& text, bool cancel) {
    wxTextCtrl* edit = tree->GetEditControl();
    ASSERT_NE(edit, nullptr) << "no label edit open";
    edit->SetValue(wxString::FromUTF8(text));
    const wxTreeItemId item = tree->GetFocusedItem();
    tree->EndEditLabel(item, cancel);
    ASSERT_TRUE(Drain());
  }
  void PutOnClipboard(const char* format, const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(wxTheClipboard->Open());
    auto* data = new wxCustomDataObject(wxDataFormat(format));
    data->SetData(bytes.size(), bytes.data());
    wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
  }
  GUID Identity() const { return GetDatabaseIdentity(db.Get()); }
  wxPoint PointOf(std::int32_t id) {
    wxRect rect;
    tree->EnsureVisible(Item(id));
    // The tree measures its items when it paints them.
    EXPECT_TRUE(DispatchUntil([&] {
      tree->Refresh();
      tree->Update();
      return tree->GetBoundingRect(Item(id), rect, true) && rect.width > 0;
    }));
    const wxPoint at = rect.GetPosition() + wxPoint(3, rect.height / 2);
    int flags = 0;
    EXPECT_EQ(tree->HitTest(at, flags), Item(id)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    return at;
  }

  // Opens the context menu of an item as a right click does and closes it
  // again unused.
  void RightClick(const wxTreeItemId& item) {
    wxRect rect;
    tree->EnsureVisible(item);
    ASSERT_TRUE(DispatchUntil([&] {
      tree->Refresh();
      tree->Update();
      return tree->GetBoundingRect(item, rect, true) && rect.width > 0;
    }));
    wxTimer close;
    close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next)
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
            child && GTK_IS_MENU(child) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
          gtk_menu_popdown(GTK_MENU(child));
      g_list_free(windows);
    });
    close.Start(300);
    tree->OnRClick(rect.GetPosition() + wxPoint(3, rect.height / 2));
  }

  std::int32_t a = 0, b = 0, c = 0, a1 = 0;
  Ids recordsOfA;
  UndoRecord undo;
  Folivex::Test::ModalWatchdog watchdog;
};

TEST_F(FolderTreeCommands, NewFolderWithEnterEscAndADuplicateName) {
  MessageBoxes boxes;
  Select(2);
  ASSERT_TRUE(Run(kNewChild));
  EXPECT_EQ(Captions(2).back(), "新分类");
  EndEdit("  病例报告 ", false);
  EXPECT_NE(FolderId(2, "病例报告"), 0) << "blanks at both ends are cut";
  EXPECT_EQ(Captions(2).back(), "病例报告");
  EXPECT_EQ(Orders(2).back(), "病例报告:4");
  EXPECT_EQ(tree->GetSelectedNodeData()->id, FolderId(2, "病例报告"));

  Select(2);
  ASSERT_TRUE(Run(kNewChild));
  EndEdit("", true);
  EXPECT_EQ(Captions(2), (std::vector<std::string>{"A", "B", "C", "病例报告"})) << "Esc: no folder";

  Select(2);
  ASSERT_TRUE(Run(kNewChild));
  EndEdit("B", false);
  ASSERT_EQ(boxes.Texts(), (std::vector<std::string>{"目录中已经存在B,请重新指定名称！"}));
  ASSERT_NE(tree->GetEditControl(), nullptr) << "the editor opens again";
  EXPECT_EQ(tree->GetEditControl()->GetValue().utf8_string(), "新分类");
  EndEdit("b", false);
  EXPECT_NE(FolderId(2, "b"), 0) << "another letter case is another name";

  Select(2);
  ASSERT_TRUE(Run(kNewChild));
  EndEdit("   ", false);
  EXPECT_EQ(boxes.Texts().back(), "目录名不能为空，请重新输入！");
  EndEdit("", true);
  EXPECT_EQ(Captions(2).size(), 5u);
}

TEST_F(FolderTreeCommands, RenameTheRootRenamesTheDatabaseAndARefusalKeepsTheCaption) {
  MessageBoxes boxes;
  Select(1);
  ASSERT_TRUE(Run(kRename));
  EndEdit("课题文献", false);
  std::string name;
  db->GetName(&name);
  EXPECT_EQ(name, "课题文献");
  EXPECT_EQ(tree->GetItemText(Item(1)).utf8_string(), "课题文献");

  Select(b);
  ASSERT_TRUE(Run(kRename));
  EndEdit("A", false);
  EXPECT_EQ(boxes.Texts().back(), "目录中已经存在A,请重新指定名称！");
  EndEdit("", true);
  EXPECT_EQ(tree->GetItemText(Item(b)).utf8_string(), "B") << "Esc keeps the old name";
  EXPECT_EQ(FolderId(2, "B"), b);
}

TEST_F(FolderTreeCommands, CopyWithAndWithoutMergeAndMoveWithMerge) {
  MessageBoxes boxes;
  const std::int32_t targetA = AddFolder(b, "A");
  AddFolder(b, "复件 A");
  Run(kRefresh);
  Select(b);
  Run(kRefresh);
  // Copy A into B: B holds A and "复件 A" already; No to the merge names the
  // copy "复件1A".
  Select(a);
  Run(kCopy);
  Select(b);
  boxes.answers = {IDYES, IDNO};
  Run(kPaste);
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(boxes.Texts()[0], "确实要将目录\"A\"复制到\"B\"中吗？");
  EXPECT_EQ(boxes.Texts()[1], "目的目录下有与\"A\"相同的目录，是否合并该目录？");
  const std::int32_t copy = FolderId(b, "复件1A");
  ASSERT_NE(copy, 0);
  EXPECT_EQ(RecordCount(copy), 3);
  EXPECT_NE(FolderId(copy, "A1"), 0) << "subfolders come along";
  EXPECT_EQ(RecordCount(a), 3) << "the source keeps its records";

  // Copy with merge into the existing A of B.
  Select(a);
  Run(kCopy);
  Select(b);
  boxes.answers = {IDYES, IDYES};
  Run(kPaste);
  EXPECT_EQ(RecordCount(targetA), 3);

  // Move with merge: the source goes, the existing folder holds its records.
  Select(a);
  Run(kCut);
  Select(b);
  boxes.answers = {IDYES, IDYES};
  Run(kPaste);
  EXPECT_FALSE(Item(a).IsOk());
  EXPECT_EQ(FolderId(2, "A"), 0);
  EXPECT_EQ(RecordCount(targetA), 6) << "the three copies and the three moved records";
  EXPECT_TRUE(tree->FindItemById(targetA, Item(b)).IsOk());
}

TEST_F(FolderTreeCommands, MoveWithoutMergePromoteAndDemote) {
  MessageBoxes boxes;
  boxes.answers = {IDYES};
  const wxTreeItemId moved = tree->MoveFolderToFolder(Item(c), Item(b), false);
  ASSERT_TRUE(moved.IsOk());
  ASSERT_TRUE(Drain());
  EXPECT_EQ(tree->GetItemParent(moved), Item(b));
  EXPECT_EQ(Orders(b), (std::vector<std::string>{"C:1"}));

  // Promote C back to folder 2, then demote it under B (its previous
  // sibling) again.
  Select(c);
  Run(kPromote);
  EXPECT_EQ(tree->GetItemParent(Item(c)), Item(2));
  EXPECT_EQ(tree->GetSelectedNodeData()->id, c) << "the moved folder stays selected";
  Select(c);
  ASSERT_EQ(tree->GetPrevSibling(Item(c)), Item(b));
  Run(kDemote);
  EXPECT_EQ(tree->GetItemParent(Item(c)), Item(b));
  EXPECT_TRUE(boxes.Texts().size() == 1u) << "promote and demote ask no question";

  // Demoting a first child does nothing.
  Select(a);
  Run(kDemote);
  EXPECT_EQ(tree->GetItemParent(Item(a)), Item(2));
}

TEST_F(FolderTreeCommands, ForeignMalformedAndStaleFolderBlocksAreRefused) {
  MessageBoxes boxes;
  Select(c);
  PutOnClipboard(kFolderDataDragDropFormat,
                 WriteFolderClipboardBlock(ParseGuidText("{11111111-2222-3333-4444-555555555555}"), a));
  Run(kPaste);
  PutOnClipboard(kFolderDataDragDropFormat, std::vector<std::uint8_t>(7, 1));
  Run(kPaste);
  PutOnClipboard(kFolderDataDragDropFormat, WriteFolderClipboardBlock(Identity(), 4321));
  Run(kPaste);
  Select(a1);
  PutOnClipboard(kFolderDataDragDropFormat, WriteFolderClipboardBlock(Identity(), a));
  Run(kPaste);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                               FolderBlockRefusalText(FolderBlockStatus::kForeignDatabase),
                               FolderBlockRefusalText(FolderBlockStatus::kMalformed),
                               kStaleFolderBlockText,
                               "不能粘贴：目标文件夹和源文件夹相同，或者是其子文件夹。",
                           }));
  EXPECT_EQ(tree->GetItemParent(Item(a)), Item(2)) << "nothing moved";
}

// A folder cut in the tree: 粘贴 over it comes on by itself, from the
// clipboard's own change, with no other event to ask the state again (a
// paste there is refused with its message, as above).
TEST_F(FolderTreeCommands, PasteFollowsAFolderCutOnTheClipboard) {
  Select(a);
  EmptyClipboard();
  ASSERT_TRUE(Run(kCut));
  EXPECT_TRUE(DispatchUntil([&] { return tree->UpdateCommand(kPaste) == CommandState::kEnabled; }))
      << "粘贴 stayed grey after the cut";
}

class FolderTreeRecords : public FolderTreeCommands {
 protected:
  bool WithList() const override { return true; }
  std::vector<std::uint8_t> Block(std::int32_t source, std::vector<std::int32_t> ids, std::int32_t mode = 0) const {
    LiteratureClipboardData data;
    data.database = Identity();
    data.sourceFolder = source;
    data.mode = mode;
    data.ids = std::move(ids);
    return WriteRecordBlock(data);
  }
  bool ClipboardHoldsRecords() {
    wxClipboardLocker lock;
    return !!lock && wxTheClipboard->IsSupported(wxDataFormat(kLiDataDragDropFormat));
  }
  void Paste(std::int32_t into) {
    Select(into);
    tree->OnEditPaste();
    ASSERT_TRUE(Drain());
  }
};

TEST_F(FolderTreeRecords, APasteOrDropFilesItsRecordsOnceAndOnlyAsAsked) {
  MessageBoxes boxes;
  const struct {
    const char* label;
    int mode;  // of the block on the clipboard: 0 a drag's, 1 copy, 2 cut
    int intoC;  // records in C after the first paste
  } cases[] = {
      {"the block a drag of the list leaves", 0, 0},
      {"a copy", 1, 1},
      {"a cut", 2, 1},
  };
  for (const auto& kase : cases) {
    SCOPED_TRACE(kase.label);
    Execute("DELETE FROM FolderNexus WHERE FOID=" + std::to_string(c));
    const Ids fresh = AddRecords(a, 1);
    PutOnClipboard(kLiDataDragDropFormat, Block(a, fresh, kase.mode));
    Paste(c);
    EXPECT_EQ(RecordCount(c), kase.intoC);
    EXPECT_FALSE(ClipboardHoldsRecords()) << "a paste empties the clipboard";
    Paste(c);
    EXPECT_EQ(RecordCount(c), kase.intoC) << "pasted again";
  }
  // A drop, then Ctrl+V elsewhere: the list's drag block left on the
  // clipboard goes with the drop.
  PutOnClipboard(kLiDataDragDropFormat, Block(a, {recordsOfA[0]}));
  EXPECT_TRUE(tree->OnDrop(PointOf(b), kLiDataDragDropFormat, Block(a, {recordsOfA[0]}), DropEffect::kCopy));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(RecordCount(b), 1);
  EXPECT_FALSE(ClipboardHoldsRecords());
  const int inC = RecordCount(c);
  Paste(c);
  EXPECT_EQ(RecordCount(c), inC);
}

// Records copied in the list: the folder menu's "粘贴" opens enabled at
// once, from the same view of the clipboard that the list's (the ribbon's)
// paste state reads, not from a question of its own still on its way.
TEST_F(FolderTreeRecords, TheFolderMenusPasteSeesWhatTheListsPasteSees) {
  Select(a);
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->OnUpdateCommand(ListCommandIds::kPaste), kCommandDisabled);
  PutOnClipboard(kLiDataDragDropFormat, Block(a, {recordsOfA[0]}, 1));
  ASSERT_TRUE(DispatchUntil([&] { return list->OnUpdateCommand(ListCommandIds::kPaste) == kCommandEnabled; }));
  const std::unique_ptr<wxMenu> menu = MakeFolderTreeMenu(ChooseFolderMenu(tree->Snapshot(Item(c))));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsEnabled(FolderMenuItemId(kPaste)));
}

TEST_F(FolderTreeRecords, AStaleCutLeavesADeletedRecordInTheRecycleBin) {
  MessageBoxes boxes;
  PutOnClipboard(kLiDataDragDropFormat, Block(a, {recordsOfA[0], recordsOfA[1]}, 2));
  ASSERT_EQ(db->DeleteRecords(std::to_string(recordsOfA[0]), a, kDeleteToRecycleBin), S_OK);
  Paste(b);
  EXPECT_EQ(Sql(db.Get()).Scalar("SELECT group_concat(FOID) FROM FolderNexus WHERE LIID=" +
                                 std::to_string(recordsOfA[0])),
            "99");
  EXPECT_EQ(RecordCount(b), 1) << "the record still in A moved";
  ASSERT_TRUE(WaitForList());
  ASSERT_FALSE(boxes.Texts().empty());
  EXPECT_EQ(boxes.Texts().back(), "有些题录已不在原来的文件夹中（已被删除或移走），没有移动。");
  EXPECT_EQ(ListedIds(), Ids{recordsOfA[1]});
}

TEST_F(FolderTreeRecords, RecordDropsMoveCopyAndLink) {
  MessageBoxes boxes;
  auto block = [&](std::int32_t source, std::vector<std::int32_t> ids) {
    LiteratureClipboardData data;
    data.database = Identity();
    data.sourceFolder = source;
    data.ids = std::move(ids);
    return WriteRecordBlock(data);
  };
  EXPECT_TRUE(tree->OnDrop(PointOf(b), kLiDataDragDropFormat, block(a, {recordsOfA[0]}), DropEffect::kMove));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(RecordCount(b), 1);
  EXPECT_EQ(RecordCount(a), 2);
  EXPECT_TRUE(tree->OnDrop(PointOf(c), kLiDataDragDropFormat, block(a, {recordsOfA[1]}), DropEffect::kCopy));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(RecordCount(c), 1);
  EXPECT_EQ(RecordCount(a), 2) << "a copy leaves the source";
  EXPECT_TRUE(tree->OnDrop(PointOf(c), kLiDataDragDropFormat, block(a, {recordsOfA[2]}), DropEffect::kLink));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(RecordCount(c), 2);
  EXPECT_EQ(RecordCount(a), 2) << "a link leaves the record where it was";
  // A move onto the favourites links without a question.
  const std::size_t asked = boxes.Texts().size();
  EXPECT_TRUE(tree->OnDrop(PointOf(5), kLiDataDragDropFormat, block(a, {recordsOfA[1]}), DropEffect::kMove));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(RecordCount(5), 1);
  EXPECT_EQ(RecordCount(a), 2);
  EXPECT_EQ(boxes.Texts().size(), asked);
  // Onto their own folder: nothing.
  EXPECT_FALSE(tree->OnDrop(PointOf(a), kLiDataDragDropFormat, block(a, {recordsOfA[1]}), DropEffect::kMove));
  EXPECT_EQ(boxes.Texts()[0], "确实要将题录文件移动到\"B\"中吗？");
  EXPECT_EQ(boxes.Texts()[1], "确实要将题录文件复制到\"C\"中吗？");
  EXPECT_EQ(boxes.Texts()[2], "确实要将题录文件链接到\"C\"中吗？");
  // Over the tree, a record drag is judged by the block the list put on the
  // clipboard as well.
  PutOnClipboard(kLiDataDragDropFormat, block(a, {recordsOfA[1]}));
  EXPECT_EQ(tree->OnDragOver(PointOf(c), true, false), DropEffect::kCopy);
  EXPECT_EQ(tree->OnDragOver(PointOf(c), true, true), DropEffect::kLink);
  EXPECT_EQ(tree->OnDragOver(PointOf(a), false, false), DropEffect::kNone) << "their own folder";
  EXPECT_EQ(tree->OnDragOver(PointOf(1), false, false), DropEffect::kNone) << "the root item";
  tree->OnDragLeave();
  // A block of another database is refused.
  LiteratureClipboardData foreign;
  foreign.database = ParseGuidText("{11111111-2222-3333-4444-555555555555}");
  foreign.sourceFolder = a;
  foreign.ids = {recordsOfA[1]};
  EXPECT_FALSE(tree->OnDrop(PointOf(b), kLiDataDragDropFormat, WriteRecordBlock(foreign), DropEffect::kMove));
  EXPECT_EQ(boxes.Texts().back(), RecordBlockRefusalText(RecordBlockStatus::kForeignDatabase));
}

TEST_F(FolderTreeCommands, DeleteIntoTheBinRestoreAndUndoKeepSiblingOrders) {
  MessageBoxes boxes;
  Select(b);
  tree->OnEditDelete(false);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(boxes.Texts().back(), "确实要将\"B\"及其所含有的所有题录移入回收站吗？");
  EXPECT_EQ(Orders(2), (std::vector<std::string>{"A:1", "C:2"}));
  EXPECT_EQ(tree->GetItemParent(Item(b)), Item(99));
  EXPECT_EQ(undo.kind, UndoRecord::kFolderDeleted);

  Select(b);
  Run(kRestoreCurrent);
  EXPECT_EQ(Orders(2), (std::vector<std::string>{"A:1", "B:2", "C:3"}));
  EXPECT_EQ(Captions(2), (std::vector<std::string>{"A", "B", "C"})) << "back at its place";

  // Deleted again, then the main frame's undo puts it back.
  Select(b);
  tree->OnEditDelete(false);
  ASSERT_TRUE(Drain());
  ASSERT_TRUE(ReplayFolderUndo(undo));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(Captions(2), (std::vector<std::string>{"A", "B", "C"}));

  // Shift+Delete is for good anywhere, and it empties the undo record.
  Select(a);
  tree->OnEditDelete(true);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(boxes.Texts().back(), "确实要删除\"A\"及其所含有的所有题录吗？");
  EXPECT_EQ(FolderId(2, "A"), 0);
  EXPECT_FALSE(Item(a).IsOk());
  EXPECT_FALSE(undo.CanUndo());
  EXPECT_EQ(Orders(2), (std::vector<std::string>{"B:1", "C:2"}));
  ASSERT_FALSE(fakeList->Of(LibraryMessages::WM_FOLDER_REMOVED).empty());
  EXPECT_EQ(fakeList->Of(LibraryMessages::WM_FOLDER_REMOVED).back().wParam, static_cast<WPARAM>(a));

  // In the bin Delete alone is for good too.
  Select(c);
  tree->OnEditDelete(false);
  ASSERT_TRUE(Drain());
  ASSERT_EQ(tree->GetItemParent(Item(c)), Item(99));
  ASSERT_TRUE(undo.CanUndo());
  Select(c);
  tree->OnEditDelete(false);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(boxes.Texts().back(), "确实要从回收站中删除\"C\"吗？");
  EXPECT_EQ(FolderId(99, "C"), 0);
  EXPECT_FALSE(Item(c).IsOk());
  EXPECT_FALSE(undo.CanUndo());
  EXPECT_EQ(Orders(2), (std::vector<std::string>{"B:1"}));
}

TEST_F(FolderTreeCommands, AFailingDeletionChangesNoOrder) {
  MessageBoxes boxes;
  Execute("CREATE TRIGGER planted BEFORE UPDATE OF ParentID ON Folder WHEN NEW.ParentID=99 "
          "BEGIN SELECT RAISE(ABORT, 'planted failure'); END");
  Select(a);
  tree->OnEditDelete(false);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(Orders(2), (std::vector<std::string>{"A:1", "B:2", "C:3"}));
  EXPECT_EQ(tree->GetItemParent(Item(a)), Item(2));
}

TEST_F(FolderTreeCommands, WithTheBinHiddenTheUndoFindsNothing) {
  MessageBoxes boxes;
  tagFolderDisplay display;
  display.Recycle = false;
  tree->ApplyFolderDisplay(display);
  Select(c);
  tree->OnEditDelete(false);
  ASSERT_TRUE(Drain());
  EXPECT_FALSE(Item(c).IsOk());
  EXPECT_EQ(tree->FindNodeData(c), nullptr) << "the entry goes with its item";
  EXPECT_TRUE(ReplayFolderUndo(undo));
  EXPECT_FALSE(Item(c).IsOk());
  display.Recycle = true;
  tree->ApplyFolderDisplay(display);
  EXPECT_TRUE(tree->FindItemById(c, Item(99)).IsOk()) << "the folder waits in the bin";
}

TEST_F(FolderTreeCommands, OrderCommandsAndSorting) {
  Select(c);
  Run(kMoveFirst);
  EXPECT_EQ(Orders(2), (std::vector<std::string>{"C:1", "A:2", "B:3"}));
  EXPECT_EQ(tree->GetSelectedNodeData()->id, c);
  Run(kMoveDown);
  EXPECT_EQ(Orders(2), (std::vector<std::string>{"A:1", "C:2", "B:3"}));
  Run(kMoveLast);
  EXPECT_EQ(Captions(2), (std::vector<std::string>{"A", "B", "C"}));
  const std::int32_t zhang = AddFolder(2, "张");
  AddFolder(2, "安");
  Select(2);
  Run(kRefresh);
  Select(zhang);
  Run(kSortDescending);
  EXPECT_EQ(Captions(2), (std::vector<std::string>{"张", "安", "C", "B", "A"}));
  Run(kSortAscending);
  EXPECT_EQ(Captions(2), (std::vector<std::string>{"A", "B", "C", "安", "张"}));
  EXPECT_EQ(tree->GetSelectedNodeData()->id, zhang);
}

TEST_F(FolderTreeCommands, StrategiesAreListedInOrderAndOneWithAnApostropheIsDeleted) {
  MessageBoxes boxes;
  for (const std::string name : {"肺癌 '随访'", "Asthma", "冠心病"})
    Sql(db.Get()).Execute("INSERT INTO Sysinfo(SID,Content1,Content2,Content3) VALUES(?,?,?,'<q/>')",
                          {Variant("SearchPolicyList_" + name), Variant(kStrategyMarker), Variant(name)});
  SendMessage(Platform::MessageWindow::FromWindow(tree), WM_REFRESH_FOLDER, kStrategyGroupNode, 0);
  const wxTreeItemId group = Item(kStrategyGroupNode);
  auto listed = [&] {
    std::vector<std::string> names;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(group, cookie); item.IsOk(); item = tree->GetNextChild(group, cookie))
      if (const FolderNodeData* node = tree->GetItemNodeData(item); node && node->kind == kStrategyNode)
        names.push_back(tree->GetItemText(item).utf8_string());
    return names;
  };
  const std::vector<std::string> strategies = listed();
  EXPECT_TRUE(Item(kLastSearchNode).IsOk()) << "the last-search nodes stay beside the strategies";
  // The template's own strategies stand among them, all by the bytes of
  // their names.
  ASSERT_EQ(strategies.size(), 6u);
  EXPECT_TRUE(std::is_sorted(strategies.begin(), strategies.end()));
  EXPECT_EQ(strategies.front(), "Asthma");
  EXPECT_EQ(strategies.back(), "肺癌 '随访'");

  const wxTreeItemId quoted = tree->GetLastChild(group);
  tree->SelectItem(quoted);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(tree->UpdateCommand(kDeleteStrategy), CommandState::kEnabled);
  EXPECT_EQ(tree->UpdateCommand(kRunStrategy), CommandState::kEnabled);
  boxes.answers = {IDYES};
  Run(kDeleteStrategy);
  EXPECT_EQ(boxes.Texts().back(), "确实要删除此检索策略吗？");
  EXPECT_EQ(Sql(db.Get()).Scalar("SELECT COUNT(*) FROM Sysinfo WHERE Content1=?", {Variant(kStrategyMarker)}), "5");
  EXPECT_EQ(Sql(db.Get()).Scalar("SELECT COUNT(*) FROM Sysinfo WHERE Content2=?", {Variant("肺癌 '随访'")}), "0");
  EXPECT_EQ(listed().size(), 5u);
}

TEST_F(FolderTreeCommands, AStrategyIsAddedEditedAndRunThroughTheLocalSearch) {
  MessageBoxes boxes;
  AddRecords(b, 8);
  auto hits = [&](const std::string& filter) {
    Ids ids;
    Sql(db.Get()).ForEach(
        "SELECT LIID FROM Literature WHERE Title LIKE '%癌%' AND Title LIKE ? AND LIID NOT IN "
        "(SELECT LIID FROM FolderNexus WHERE FOID=99) ORDER BY LIID",
        {Variant("%" + filter + "%")}, [&](int, const char* const* v, const int*) {
          ids.push_back(std::stoi(v[0]));
          return 1;
        });
    return ids;
  };
  // What the list was asked to show last, and the count it reports back.
  auto shown = [&] {
    EXPECT_TRUE(DispatchUntil([&] { return !fakeList->Of(WM_SHOW_RECORDS).empty(); }));
    const ListShowRequest request = *fakeList->Of(WM_SHOW_RECORDS).back().show;
    fakeList->Forget();
    EXPECT_EQ(request.kind, ListShowRequest::kIdList);
    Ids ids;
    std::stringstream list(request.idList);
    for (std::string id; std::getline(list, id, ',');) ids.push_back(std::stoi(id));
    std::sort(ids.begin(), ids.end());
    SendMessage(request.notifyWindow, WM_SEARCH_COUNT, ids.size(), 0);
    EXPECT_TRUE(Drain());
    return ids;
  };
  auto row = [&](const std::string& name) {
    return Sql(db.Get()).Scalar("SELECT COUNT(*) FROM Sysinfo WHERE Content1=? AND Content2=? AND SID=?",
                                {Variant(kStrategyMarker), Variant(name), Variant("SearchPolicyList_" + name)});
  };

  Select(a);
  EXPECT_EQ(tree->UpdateCommand(kAddStrategy), CommandState::kEnabled);
  {
    Folivex::Test::OnModal<CLocalSearchDlg> user([&](CLocalSearchDlg& dialog) {
      EXPECT_TRUE(dialog.FindWindow(CLocalSearchDlg::kPolicyName)->IsShown()) << "the strategy layout";
      static_cast<wxTextCtrl*>(dialog.FindWindow(CLocalSearchDlg::kPolicyName))->SetValue("O'Brien 随访");
      dialog.Grid()->SetCellValue(0, 3, wxString::FromUTF8("癌"));
      dialog.OnAddPolicy();
    });
    Run(kAddStrategy);
    EXPECT_EQ(user.Count(), 1);
  }
  EXPECT_EQ(boxes.Texts().back(), "添加成功！");
  EXPECT_EQ(row("O'Brien 随访"), "1");
  const wxTreeItemId added = tree->FindStrategyItem("O'Brien 随访");
  ASSERT_TRUE(added.IsOk()) << "node 55 lists the new strategy";

  RightClick(added);
  {
    Folivex::Test::OnModal<CLocalSearchDlg> user([&](CLocalSearchDlg& dialog) {
      auto* name = static_cast<wxTextCtrl*>(dialog.FindWindow(CLocalSearchDlg::kPolicyName));
      EXPECT_EQ(name->GetValue().utf8_string(), "O'Brien 随访");
      EXPECT_EQ(dialog.Grid()->GetCellValue(0, 3).utf8_string(), "癌");
      name->SetValue(wxString::FromUTF8("O'Brien 复查"));
      dialog.OnAddPolicy();
    });
    Run(kEditStrategy);
    EXPECT_EQ(user.Count(), 1);
  }
  EXPECT_EQ(boxes.Texts().back(), "修改成功！");
  EXPECT_EQ(tree->GetItemText(added).utf8_string(), "O'Brien 复查");
  EXPECT_EQ(row("O'Brien 随访"), "0");
  EXPECT_EQ(row("O'Brien 复查"), "1");

  // The run takes the strategy whose menu was opened, whatever is selected
  // by then.
  RightClick(added);
  Select(a);
  ASSERT_TRUE(DispatchUntil([&] { return !tree->IsSelectionPending(); }));
  ASSERT_TRUE(Drain());
  fakeList->Forget();
  Run(kRunStrategy);
  const Ids all = hits("");
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(shown(), all);
  EXPECT_EQ(tree->GetShownItem(), added);

  // The literature panel's quick search narrows the shown strategy.
  const std::string filter = "靶向";
  SendMessage(Platform::MessageWindow::FromWindow(tree), LibraryMessages::WM_RUN_STRATEGY_NODE, 0, reinterpret_cast<LPARAM>(&filter));
  const Ids narrowed = hits(filter);
  ASSERT_FALSE(narrowed.empty());
  EXPECT_LT(narrowed.size(), all.size());
  EXPECT_EQ(shown(), narrowed);
  SendMessage(Platform::MessageWindow::FromWindow(tree), LibraryMessages::WM_RUN_STRATEGY_NODE, 1, reinterpret_cast<LPARAM>(&filter));
  EXPECT_TRUE(Drain());
  EXPECT_TRUE(fakeList->Of(WM_SHOW_RECORDS).empty()) << "only wParam 0 runs";
}

// The database file with its write-ahead log, as they lie on disk.
std::uintmax_t SizeOnDisk(const std::filesystem::path& database) {
  std::uintmax_t total = 0;
  for (const char* ending : {"", "-wal"}) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(database.string() + ending, error);
    if (!error) total += size;
  }
  return total;
}

TEST_F(FolderTreeCommands, CompactionLeavesTheDatabaseNoLargerOnDisk) {
  // 100,000 records, a few of them deleted again: the compaction has little
  // to give back and copies nearly the whole database.
  Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
          "INSERT INTO Literature(Title,Abstract) SELECT '题录 '||i, hex(randomblob(60)) FROM n");
  Execute("DELETE FROM Literature WHERE LIID%100=0");
  Sql(db.Get()).Scalar("PRAGMA wal_checkpoint(TRUNCATE)");
  std::string path;
  ASSERT_EQ(db->GetFilePath(&path), S_OK);
  const std::uintmax_t before = SizeOnDisk(path);
  ASSERT_GT(before, 10'000'000u);
  MessageBoxes boxes;
  Run(kCompactDatabase);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"压缩数据库完成！"}));
  EXPECT_LE(SizeOnDisk(path), before);
  EXPECT_EQ(Sql(db.Get()).Scalar("SELECT COUNT(*) FROM Literature WHERE Title LIKE '题录 %'"), "99000");
}

TEST_F(FolderTreeCommands, CompactSuccessAndFailureAndThePasswordCaption) {
  MessageBoxes boxes;
  Run(kCompactDatabase);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"压缩数据库完成！"}));
  {
    // A statement still running on the connection makes VACUUM fail.
    CComPtr<ISqlRecordset> open = Sql(db.Get()).Query("SELECT FOID FROM Folder");
    Run(kCompactDatabase);
  }
  EXPECT_EQ(boxes.Texts().size(), 1u) << "no success after a failure";

  EXPECT_EQ(tree->PasswordCommandCaption(), "设置密码");
  {
    Folivex::Test::OnModal<CSetDBPasswordDlg> user([&](CSetDBPasswordDlg& dialog) {
      OpenDatabaseTest::Type(dialog, CSetDBPasswordDlg::kPasswordId, "secret");
      OpenDatabaseTest::Type(dialog, CSetDBPasswordDlg::kConfirmId, "secret");
      OpenDatabaseTest::Click(dialog, wxID_OK);
    });
    Run(kDatabasePassword);
    EXPECT_EQ(user.Count(), 1);
  }
  EXPECT_EQ(boxes.Texts().back(), "成功设置密码！");
  EXPECT_EQ(tree->PasswordCommandCaption(), "更改密码");
  VARIANT_BOOL right = VARIANT_FALSE;
  ASSERT_EQ(db->CheckPassword("secret", &right), S_OK);
  EXPECT_TRUE(right);
}

TEST_F(FolderTreeCommands, AttributeSheetOfTheRootAndOfAFolder) {
  Select(1);
  {
  Folivex::Test::OnModal<CLiFolderSheet> user([&](CLiFolderSheet& sheet) {
    CAttribPage& page = sheet.GetPage();
    EXPECT_EQ(sheet.GetTitle().utf8_string(), "属性");
    EXPECT_EQ(page.m_strName, "目录名称：  我的文献库");
    EXPECT_TRUE(page.m_bRoot);
    EXPECT_TRUE(page.FindWindow(CAttribPage::kFindTargetId)->IsShown());
    EXPECT_FALSE(page.m_strTarget.empty());
    SaveScreenshot(&sheet, "folder-attributes-root.png");
    sheet.EndModal(wxID_CANCEL);
  });
  Run(kProperties);
  ASSERT_EQ(user.Count(), 1);
  }

  Select(a);
  Folivex::Test::OnModal<CLiFolderSheet> second([&](CLiFolderSheet& sheet) {
    CAttribPage& page = sheet.GetPage();
    EXPECT_EQ(page.m_strName, "目录名称：  A");
    EXPECT_EQ(page.m_strFolders, "目录数目：  1");
    EXPECT_EQ(page.m_strRecords, "题录数目：  3");
    EXPECT_EQ(page.m_strCreated.rfind("创建日期：  20", 0), 0u) << page.m_strCreated;
    EXPECT_FALSE(page.FindWindow(CAttribPage::kFindTargetId)->IsShown());
    auto* remark = dynamic_cast<wxTextCtrl*>(page.FindWindow(CAttribPage::kRemarkId));
    remark->ChangeValue(wxString::FromUTF8("课题组 Tom's 笔记"));
    SaveScreenshot(&sheet, "folder-attributes-folder.png");
    sheet.TransferDataFromWindow();
    page.TransferDataFromWindow();
    sheet.EndModal(wxID_OK);
  });
  Run(kProperties);
  ASSERT_EQ(second.Count(), 1);
  CComPtr<ILIFolder> folder;
  db->GetFolder(a, &folder);
  std::string remark;
  folder->GetRemark(&remark);
  EXPECT_EQ(remark, "课题组 Tom's 笔记");
}

TEST_F(FolderTreeCommands, TheContextMenuOfAFolder) {
  Select(a);
  EmptyClipboard();
  const std::unique_ptr<wxMenu> menu = MakeFolderTreeMenu(ChooseFolderMenu(tree->Snapshot(Item(a))));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetMenuItemCount(), 15u);
  wxTimer shot;
  bool shown = false;
  shot.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    SaveScreenArea(tree, "folder-tree-context-menu.png");
    shown = true;
    gtk_menu_popdown(GTK_MENU(menu->m_menu));
  });
  shot.StartOnce(600);
  const wxPoint at = PointOf(a) + wxPoint(20, 0);
  tree->PopupMenu(menu.get(), at);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(menu->IsEnabled(FolderMenuItemId(kMoveFirst))) << "the first child moves no further up";
  EXPECT_TRUE(menu->IsEnabled(FolderMenuItemId(kRename)));
  EXPECT_FALSE(menu->IsEnabled(FolderMenuItemId(kPaste))) << "nothing on the clipboard";
}

// The tree with the engine's import manager, for the automatic-update guard
// and the import of dropped files.
class FolderTreeImports : public FolderTreeCommands {
 protected:
  void SetUp() override {
    FolderTreeCommands::SetUp();
    InstallImportManage();
  }
  // An automatic-update task whose saved setting aims at `folder`, or the
  // bytes given.
  void AddUpdateTask(std::int32_t folder, std::optional<std::vector<std::uint8_t>> policy = std::nullopt) {
    if (!policy) {
      CComPtr<IPluginTask> task;
      ASSERT_EQ(GetSysManager()->m_pImportManage->CreateTask(Variant(std::string(FolIO::kRisFilterId)), db, &task),
                S_OK);
      CComPtr<ILIFolder> target;
      ASSERT_EQ(db->GetFolder(folder, &target), S_OK);
      ASSERT_EQ(task->SetTargetFolder(target), S_OK);
      auto stream = CMemoryStream::Create();
      ASSERT_EQ(task->SavePolicy(stream), S_OK);
      policy = stream->Bytes();
    }
    CComPtr<IAutoUpdateRow> row;
    ASSERT_EQ(db->NewAutoUpdateRow(&row), S_OK);
    ASSERT_EQ(row->PutField(1, Variant(std::string(FolIO::kRisFilterId))), S_OK);
    ASSERT_EQ(row->PutField(2, Variant("自动更新")), S_OK);
    ASSERT_EQ(row->PutField(6, Variant(*policy)), S_OK);
    ASSERT_EQ(row->Save(), S_OK);
  }
};

TEST_F(FolderTreeImports, AnAutomaticUpdateTaskKeepsItsFolderAndTheFoldersAboveIt) {
  MessageBoxes boxes;
  AddUpdateTask(a1);
  Select(a);
  tree->OnEditDelete(false);
  ASSERT_TRUE(Drain());
  Select(a1);
  tree->OnEditDelete(false);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(boxes.Texts(),
            (std::vector<std::string>{
                "有自动更新任务与此文件夹的子目录相关联，您必须修改或删除自动更新任务，才能删除文件夹！",
                "有自动更新任务与此文件夹相关联，您必须修改或删除自动更新任务，才能删除文件夹！"}));
  EXPECT_EQ(tree->GetItemParent(Item(a)), Item(2));
  EXPECT_EQ(tree->GetItemParent(Item(a1)), Item(a));
  // A setting that cannot be read stops the deletion too.
  AddUpdateTask(0, std::vector<std::uint8_t>{1, 2, 3});
  Select(c);
  tree->OnEditDelete(false);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(boxes.Texts().size(), 2u) << "no question";
  EXPECT_EQ(tree->GetItemParent(Item(c)), Item(2));
}

TEST_F(FolderTreeImports, DroppedFilesBecomeRecordsInTheFolderTheRuleGives) {
  const std::filesystem::path source = std::getenv("FOLIVEX_SOURCE_DIR");
  const std::filesystem::path pdf = source / "FolIO" / "import" / "tests" / "data" / "titled.pdf";
  const std::filesystem::path docx = home.Path() / "报告.docx";
  { std::ofstream(docx) << "PK\x03\x04 a word-processor document"; }
  const std::string files = pdf.string() + "\r\n" + docx.string() + "\r\n";
  auto drop = [&](const std::string& text) {
    return SendMessage(Platform::MessageWindow::FromWindow(tree), LibraryMessages::WM_IMPORT_DROPPED_FILES,
                       reinterpret_cast<WPARAM>(&text));
  };
  auto total = [&] { return std::stoi(Sql(db.Get()).Scalar("SELECT COUNT(*) FROM Literature")); };

  Select(b);
  EXPECT_EQ(drop(files), 1);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(RecordCount(b), 2);
  EXPECT_EQ(Sql(db.Get()).Scalar("SELECT COUNT(*) FROM Literature JOIN FolderNexus USING(LIID) WHERE FOID=? AND "
                                 "Title=?",
                                 {Variant(b), Variant("二甲双胍与胰岛素抵抗")}),
            "1");

  // The recycle bin takes nothing: the task's own default folder does.
  const int before = total();
  Select(99);
  EXPECT_EQ(drop(files), 1);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(total(), before + 2);
  EXPECT_EQ(RecordCount(99), 0);

  EXPECT_EQ(drop(std::string()), 0) << "an empty list imports nothing";
  Select(c);
  EXPECT_EQ(drop((home.Path() / "gone.pdf").string() + "\r\n"), 0) << "a file that is gone";
  EXPECT_EQ(RecordCount(c), 0);
}

// Acts once, after it has been drawn, on the first wait box with "取消"
// that is shown.
class OnCancellableWaitBox : public wxEventFilter {
 public:
  explicit OnCancellableWaitBox(std::function<void(wxWindow& box)> action) : action_(std::move(action)) {
    wxEvtHandler::AddFilter(this);
  }
  ~OnCancellableWaitBox() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_SHOW || seen_ || !static_cast<wxShowEvent&>(event).IsShown())
      return Event_Skip;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (window && window->IsTopLevel() && window->FindWindow(CWaitBox::kCancelId)) {
      seen_ = true;
      shown_ = window;
      wxTheApp->CallAfter([this] {
        if (shown_) action_(*shown_);
      });
    }
    return Event_Skip;
  }
  bool Shown() const { return seen_; }

 private:
  std::function<void(wxWindow& box)> action_;
  bool seen_ = false;
  // Gone once the box is closed.
  wxWeakRef<wxWindow> shown_;
};

// The general import command reads the file the engine's dialog names behind
// a wait box with "取消". Another holder of the database's lock keeps the
// import waiting until the box is up, so that the box comes whatever the
// machine's speed.
TEST_F(FolderTreeImports, AnImportRunsBehindAWaitBoxWhoseCancelStoresNothing) {
  const std::filesystem::path file = home.Path() / "题录.ris";
  {
    std::ofstream out(file);
    for (int i = 1; i <= 2500; ++i) out << "TY  - JOUR\nTI  - Record " << i << "\nAU  - Author, " << i << "\nER  - \n";
  }
  const struct {
    const char* label;
    std::int32_t folder;
    bool cancel;
    int stored;
    std::vector<std::string> told;
  } cases[] = {
      {"left to run", b, false, 2500, {"导入已经完成，本次一共导入2500条题录。"}},
      {"cancelled", c, true, 0, {}},
  };
  for (const auto& kase : cases) {
    SCOPED_TRACE(kase.label);
    Select(kase.folder);
    MessageBoxes boxes;
    Folivex::Test::OnModal<FolIO::ImportSourceDlg> chooser([&](FolIO::ImportSourceDlg& dialog) {
      static_cast<wxTextCtrl*>(dialog.FindWindow("path"))->SetValue(wxString::FromUTF8(file.string()));
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(dialog.FindWindow(wxID_OK));
      dialog.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
    });
    auto held = std::make_optional(dynamic_cast<CUserTable&>(*db).Lock());
    bool cancelEnabled = false;
    OnCancellableWaitBox box([&](wxWindow& shown) {
      SaveScreenshot(&shown, std::string("import-wait-box-") + (kase.cancel ? "cancel" : "run") + ".png");
      wxWindow* cancel = shown.FindWindow(CWaitBox::kCancelId);
      cancelEnabled = cancel->IsEnabled();
      if (kase.cancel) {
        wxCommandEvent click(wxEVT_BUTTON, CWaitBox::kCancelId);
        click.SetEventObject(cancel);
        cancel->ProcessWindowEvent(click);
      }
      held.reset();
    });
    Run(kImport);
    EXPECT_EQ(chooser.Count(), 1);
    EXPECT_TRUE(box.Shown()) << "no wait box";
    EXPECT_TRUE(cancelEnabled);
    EXPECT_FALSE(held) << "the import ended before its box";
    EXPECT_EQ(RecordCount(kase.folder), kase.stored);
    EXPECT_EQ(boxes.Texts(), kase.told);
  }
}

TEST_F(FolderTreeImports, TheExportsBoxNamesWhatTheFileHoldsOtherwise) {
  InstallExportManage();
  const std::string file = (home.Path() / "带附件.ral").string();
  const Ids records = AddRecords(a1, 1);
  {
    // A kept file gone from the attachment folder.
    CComPtr<ILIRecord> record;
    ASSERT_EQ(db->GetRecord(records.front(), nullptr, &record), S_OK);
    const std::filesystem::path scratch = home.Path() / "缺失.pdf";
    std::ofstream(scratch, std::ios::binary) << "%PDF";
    CComPtr<ILIAdjunct> kept;
    ASSERT_EQ(record->AddAdjunct("全文", Variant(scratch.string()), "缺失.pdf", kAdjunctFullText | kAdjunctSaveToDB,
                                 &kept),
              S_OK);
    std::string path;
    ASSERT_EQ(kept->GetLink(&path), S_OK);
    ASSERT_TRUE(std::filesystem::remove(path));
  }
  // A name an older version stored, with a character XML cannot carry.
  Execute("UPDATE Folder SET Name='A1'||char(1)||'x' WHERE FOID=" + std::to_string(a1));
  MessageBoxes boxes;
  const RalExportChoice choice(file, true);
  Select(a);
  Run(kExport);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  const std::string said = boxes.Texts().front();
  EXPECT_TRUE(said.starts_with("导出完成")) << said;
  EXPECT_NE(said.find("缺失.pdf”无法读取"), std::string::npos) << said;
  EXPECT_NE(said.find("“A1\\x01x”"), std::string::npos) << said;
  EXPECT_NE(said.find("“A1 x”"), std::string::npos) << said;
}

TEST_F(FolderTreeImports, ANodeExportedToRalComesBackWithItsFolderPaths) {
  InstallExportManage();
  const std::string file = (home.Path() / "课题.ral").string();
  {
    MessageBoxes boxes;
    const RalExportChoice choice(file);
    AddRecords(a1, 2);
    Select(a);
    Run(kExport);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"导出完成"})) << "written behind the wait box, then said";
  }
  ASSERT_TRUE(std::filesystem::exists(file));

  // Imported into C, the records find A and A1 again below it.
  ImportRal(file, c);
  const std::int32_t importedA = FolderId(c, "A");
  ASSERT_NE(importedA, 0);
  const std::int32_t importedA1 = FolderId(importedA, "A1");
  ASSERT_NE(importedA1, 0);
  EXPECT_EQ(RecordCount(importedA), 3);
  EXPECT_EQ(RecordCount(importedA1), 2);
}

TEST_F(FolderTreeImports, AFolderNameARalPathCannotCarryIsNotSplit) {
  // Names an older file may hold: written into a path they would read back
  // as no folder ("A;B") or as two levels ("X\\Y").
  for (const char* name : {"A;B", "X\\Y"}) {
    SCOPED_TRACE(name);
    Sql(db.Get()).Execute("UPDATE Folder SET Name=? WHERE FOID=?", {Variant(std::string(name)), Variant(a1)});
    CComPtr<ILIFolder> folder;
    ASSERT_EQ(db->GetFolder(a, &folder), S_OK);
    std::string text;
    int count = 0;
    try {
      AppendFolderRecordPaths("", folder.Get(), text, count);
      ADD_FAILURE() << "written as " << text;
    } catch (const CComError& error) {
      EXPECT_EQ(error.Description(), "目录名“" + std::string(name) + "”含有“;”或“\\”，导出的文件不能记下它的目录。");
    }
  }
}

class FolderTreeToolbar : public LibraryViewsFixture {};

TEST_F(FolderTreeToolbar, TheToolbarFollowsTheSelectedNode) {
  fakeList.emplace(WindowNumbers::LIReportWnd);
  const std::int32_t mine = AddFolder(2, "课题");
  auto* host = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("目录"), wxPoint(0, 0), wxSize(300, 500));
  auto* pane = new CLILeftFolderWnd(host, wxID_ANY, true);
  host->Show();
  ASSERT_TRUE(DispatchUntil([&] { return host->IsShown(); }));
  auto* folders = static_cast<CLIFolderView*>(pane->GetFolderTree());
  SendMessage(Platform::MessageWindow::FromWindow(folders), WM_ACTIVATE_PAGE, 1);
  folders->SelectItem(folders->FindItemByIdFromRoot(mine));
  ASSERT_TRUE(Drain());
  host->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  wxToolBar* tools = pane->GetToolBar();
  EXPECT_EQ(tools->GetToolsCount(), 9u);
  EXPECT_TRUE(tools->GetToolEnabled(kRename));
  EXPECT_FALSE(tools->GetToolEnabled(kMoveUp)) << "the first child";
  SaveScreenshot(pane, "folder-tree-toolbar.png");
  folders->SelectItem(folders->FindItemByIdFromRoot(kRecycleBinFolder));
  ASSERT_TRUE(Drain());
  host->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(tools->GetToolEnabled(kRename));
  EXPECT_FALSE(tools->GetToolEnabled(kImport));
  host->Destroy();
  ASSERT_TRUE(Drain());
}

}  // namespace
}  // namespace LibraryViewsTest
