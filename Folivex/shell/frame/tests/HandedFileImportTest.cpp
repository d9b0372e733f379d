// A file handed to the running program, imported into the folder the user
// picks while the literature page shows that folder: the page shows the new
// records at once, the first of them in the record view and counted under
// "所有", without the folder being chosen again; and the user is told what
// the import did, as the import command tells it.

#include "Folivex/shell/frame/HandedFileImport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <algorithm>
#include <optional>

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IdList.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "Folivex/ui/MessageBox.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using namespace LibraryMessages;
using LibraryViewsTest::FakeWindow;
using LibraryViewsTest::Ids;
using LibraryViewsTest::Received;
using Folivex::Test::OnModal;

class HandedFileImportTest : public LibraryViewsTest::LibraryViewsFixture {};

// Answers every box of the import with OK and keeps its text.
struct Answers {
  std::vector<std::string> texts;
  // Where the box is kept as a picture; empty: nowhere.
  std::string screenshot;
  OnModal<CMessageBox> box{[this](CMessageBox& dialog) {
    texts.push_back(dialog.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    if (!screenshot.empty()) Folivex::Test::SaveWindowScreenshot(&dialog, screenshot);
    dialog.EndModal(IDOK);
  }};
};

TEST_F(HandedFileImportTest, TheShownFolderShowsTheHandedRecordsAtOnce) {
  InstallImportManage();
  const std::int32_t target = AddFolder(3, "交来的文件");
  ShowPage();
  FakeWindow panel(WindowNumbers::LiteratureDlg);
  tree->SelectItem(tree->FindItemByIdFromRoot(target));
  ASSERT_TRUE(DispatchUntil([&] { return tree->GetShownItem() == tree->FindItemByIdFromRoot(target); }));
  ASSERT_TRUE(WaitForList());
  ASSERT_TRUE(Drain());
  ASSERT_EQ(list->GetItemCount(), 0);
  pageFrame->Forget();
  panel.Forget();

  home.WriteFile("交来的.ris",
                 "TY  - JOUR\nTI  - 交来的第一篇\nAU  - Wang, J\nER  - \n\nTY  - JOUR\nTI  - 交来的第二篇\nER  - \n");
  OnModal<FolIO::FolderChooserDlg> chooser(
      [](FolIO::FolderChooserDlg& dialog) { Folivex::Test::PickChooserFolder(dialog, "交来的文件"); });
  Answers answers;
  CHandedFileImport(frame).ImportHandedFile((home.Path() / "交来的.ris").string(), FolIO::kRisFilterId);
  ASSERT_EQ(chooser.Count(), 1);
  EXPECT_EQ(answers.texts, std::vector<std::string>{"导入已经完成，本次一共导入2条题录。"});

  std::string stored;
  ASSERT_EQ(db->GetNamedValue("LastImportIDs", &stored), S_OK);
  const Ids added = FolIO::ParseIdList(stored);
  ASSERT_EQ(added.size(), 2u);
  ASSERT_TRUE(DispatchUntil([&] {
    const auto changes = pageFrame->Of(WM_RECORD_CHANGED);
    return !changes.empty() && changes.back().change && changes.back().change->recordId == added[0];
  })) << "the record view was not given the first new record";
  ASSERT_TRUE(WaitForList());
  ASSERT_TRUE(Drain());
  Ids listed = ListedIds();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, added);
  std::optional<LPARAM> all;
  for (const Received& r : panel.Of(WM_CATEGORY_COUNT))
    if (r.wParam == 0) all = r.lParam;
  EXPECT_EQ(all, std::optional<LPARAM>(2)) << "所有 counts the new records";
}

// A cut file handed over is said to be cut, with what went in, or why
// nothing did.
TEST_F(HandedFileImportTest, TheUserIsToldWhatTheImportOfAHandedFileDid) {
  InstallImportManage();
  AddFolder(3, "交来的文件");
  const struct {
    const char* label;
    std::string text;
    std::size_t stored;
    const char* told;
  } cases[] = {
      {"a cut second record", "TY  - JOUR\nTI  - 完整的一篇\nER  - \nTY  - JOUR\nTI  - 断在中间的一篇\nAB  - 摘要写到", 2,
       "文件在一条记录的中间结束"},
      {"the only record cut before its title", "TY  - JOUR\nAU  - Wang, J\nAB  - 摘要写到", 0,
       "文件在一条记录的中间结束"},
      {"cut inside a character", "TY  - JOUR\nTI  - 完整的一篇\nER  - \nTY  - JOUR\nTI  - 心力衰\xE7\xAB", 2,
       "文件在一个字符的中间结束"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "交来的" + std::to_string(n++) + ".ris";
    home.WriteFile(name, c.text);
    std::string before;
    db->GetNamedValue("LastImportIDs", &before);
    OnModal<FolIO::FolderChooserDlg> chooser(
        [](FolIO::FolderChooserDlg& dialog) { Folivex::Test::PickChooserFolder(dialog, "交来的文件"); });
    Answers answers;
    answers.screenshot = "handed-file-answer-" + std::to_string(n) + ".png";
    CHandedFileImport(frame).ImportHandedFile((home.Path() / name).string(), FolIO::kRisFilterId);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_NE(answers.texts[0].find(c.told), std::string::npos) << answers.texts[0];
    std::string stored;
    db->GetNamedValue("LastImportIDs", &stored);
    EXPECT_EQ(stored == before ? 0 : FolIO::ParseIdList(stored).size(), c.stored);
  }
}

// A RAL file handed over may go into the library's root, which the chooser
// offers for it: its folders come to the library's top.
TEST_F(HandedFileImportTest, AHandedRalFileMayGoIntoTheRoot) {
  InstallImportManage();
  home.WriteFile("交来的.ral", "<RAL><Records pathstring=\"Count=1;\\交来的文件夹:1;\">"
                               "<Record ID=\"1\"><Title>交来的一篇</Title></Record></Records></RAL>");
  OnModal<FolIO::FolderChooserDlg> chooser(
      [](FolIO::FolderChooserDlg& dialog) { Folivex::Test::PickChooserFolder(dialog, "我的文献库"); });
  Answers answers;
  CHandedFileImport(frame).ImportHandedFile((home.Path() / "交来的.ral").string(), FolIO::kRalFilterId);
  ASSERT_EQ(chooser.Count(), 1);
  EXPECT_EQ(answers.texts, std::vector<std::string>{"导入已经完成，本次一共导入1条题录。"});
  CComPtr<IUnknown> connection;
  ASSERT_EQ(db->GetConnection(&connection), S_OK);
  EXPECT_EQ(SqlConnection(connection.Get())
                .Scalar("SELECT Title FROM Literature JOIN FolderNexus USING(LIID) JOIN Folder USING(FOID) "
                        "WHERE Folder.Name='交来的文件夹' AND Folder.ParentID=1"),
            "交来的一篇");
}

}  // namespace
