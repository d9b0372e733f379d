// A file handed to the running program, imported into the folder the user
// picks while the literature page shows that folder: the page shows the new
// records at once, the first of them in the record view and counted under
// "所有", without the folder being chosen again.

#include "Folivex/shell/frame/HandedFileImport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <algorithm>
#include <optional>

#include "FolIO/IdList.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "tests/support/ModalWatchdog.h"

namespace {

using namespace LibraryMessages;
using LibraryViewsTest::FakeWindow;
using LibraryViewsTest::Ids;
using LibraryViewsTest::Received;
using Folivex::Test::OnModal;

class HandedFileImportTest : public LibraryViewsTest::LibraryViewsFixture {};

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
  CHandedFileImport(frame).ImportHandedFile((home.Path() / "交来的.ris").string(), FolIO::kRisFilterId);
  ASSERT_EQ(chooser.Count(), 1);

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

}  // namespace
