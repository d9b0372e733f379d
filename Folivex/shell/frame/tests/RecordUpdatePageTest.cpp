// The record update in the whole program: "自动更新" on two chosen records
// of the literature list runs in the background with the test search
// plug-ins, ends in "更新列表", and the ticked candidates become the records'
// fields, which the list then shows, and the record editor when it holds one
// of them.
#include <gtest/gtest.h>

#include <wx/listctrl.h>

#include <cstdlib>
#include <filesystem>

#include "FolIO/ISqlDatabase.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/editor/HtmlEditorControl.h"
#include "Folivex/recordview/pane/tests/RecordPaneFixture.h"
#include "Folivex/services/update/DownloadRepeatResult.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/tasks/WorkTipBox.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/MessageWindow.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WindowManager.h"

namespace {

using Folivex::Test::OnModal;

class RecordUpdatePageTest : public RecordPaneTest::RecordPaneFixture {
 protected:
  void SetUp() override {
    RecordPaneFixture::SetUp();
    InstallPages();
    ASSERT_TRUE(windowManager.IsRunning()) << windowManager.Error();
    home.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
    std::filesystem::create_directories(home.Path() / "Plugins");
    for (const char* site : {"PubMed", "Cnki"}) {
      const std::string name = std::string("UpdateTest") + site + ".ipm";
      std::filesystem::copy_file(std::filesystem::path(UPDATE_TEST_PLUGIN_DIR) / name, home.Path() / "Plugins" / name);
    }
    setenv("UPDATE_TEST_Cnki", "found", 1);
    ASSERT_TRUE(GetOperateConfig().SetSearchPluginOrder("2,"));
    Execute("DELETE FROM FolderNexus");
    Execute("DELETE FROM Literature");
    mainFrame = new CMainFrame;
    ASSERT_TRUE(mainFrame->LoadFrame());
    InstallImportManage();
    mainFrame->SetSize(1200, 800);
    mainFrame->Show();
    list = CLIReportWnd::GetRegistered();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitForList());
  }
  void TearDown() override {
    unsetenv("UPDATE_TEST_Cnki");
    if (mainFrame) mainFrame->Destroy();
    wxYield();
    list = nullptr;
    RecordPaneFixture::TearDown();
  }
  void ShowFolder(std::int32_t folder) {
    ListShowRequest request;
    request.kind = ListShowRequest::kNode;
    request.force = 1;
    request.nodeCode = folder;
    request.selectRecord = 0;
    ASSERT_EQ(SendMessage(Platform::MessageWindow::FromWindow(list), WM_SHOW_RECORDS,
                          reinterpret_cast<WPARAM>(&request), 0),
              1);
    ASSERT_TRUE(WaitForList());
    Drain();
  }
  int TitleColumn() const {
    for (int c = 0; c < list->GetColumnCount(); ++c) {
      wxListItem column;
      column.SetMask(wxLIST_MASK_TEXT);
      list->GetColumn(c, column);
      if (column.GetText() == wxString::FromUTF8("标题")) return c;
    }
    return -1;
  }
  std::vector<std::string> ListedTitles() const {
    std::vector<std::string> titles;
    const int column = TitleColumn();
    for (long row = 0; row < list->GetItemCount(); ++row) titles.push_back(list->GetItemText(row, column).utf8_string());
    std::sort(titles.begin(), titles.end());
    return titles;
  }

  std::string Stored(const char* column, std::int32_t liid) const {
    return Scalar(std::string("SELECT IFNULL(") + column + ",'') FROM Literature WHERE LIID=" + std::to_string(liid));
  }
  // The editor's page: a script's answer, and a field's text as shown.
  std::string RunScript(CEditHtmView* editor, const std::string& body) const {
    return static_cast<CHtmlEditorControl*>(editor->GetControl())->RunPageScript("(function () { " + body + " })()");
  }
  std::string Shown(CEditHtmView* editor, const std::string& field) const {
    return RunScript(editor, "var e = document.querySelector('tr[data-sid=\"" + field +
                                 "\"] .fv-edit'); return e ? e.textContent : '';");
  }

  Folivex::Test::WindowManager windowManager;
  CMainFrame* mainFrame = nullptr;
};

TEST_F(RecordUpdatePageTest, AutoUpdateEndsInTheListOfCandidatesAndStoresTheTickedOnes) {
  Folivex::Test::ModalWatchdog watchdog;
  const std::int32_t folder = AddFolder(2, "更新夹");
  AddRecords(folder, 2);
  ShowFolder(folder);
  const std::vector<std::string> before = ListedTitles();
  ASSERT_EQ(before.size(), 2u);
  ASSERT_NE(TitleColumn(), -1);

  // No box says the update is missing.
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    wxWindow* text = box.FindWindow(CMessageBox::kTextId);
    told.push_back(text ? text->GetLabel().utf8_string() : std::string());
    box.EndModal(wxID_OK);
  });
  // The box ends itself after its moment; ending it from here could reach it
  // before its loop runs, and nothing would end the loop then.
  OnModal<CWorkTipBox> tip([](CWorkTipBox&) {});
  std::vector<std::string> rows;
  OnModal<CDownloadRepeatResult> result([&](CDownloadRepeatResult& dialog) {
    rows.push_back(dialog.GetTitle().utf8_string());
    for (const CDownloadRepeatResult::Row& row : dialog.Rows())
      rows.push_back(row.cells[0] + "|" + row.cells[2] + (row.ticked ? "|x" : ""));
    // The second record's candidate is unticked by hand: it keeps its title.
    dialog.SetTicked(3, false);
    dialog.ShowDetails(1);
    SaveScreenshot(&dialog, "record-update-list.png");
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
  });

  for (int row = 0; row < list->GetItemCount(); ++row)
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ASSERT_TRUE(list->OnCommand(ListCommandIds::kAutoUpdate));
  ASSERT_TRUE(DispatchUntil([&] { return result.Count() == 1; }));
  EXPECT_TRUE(told.empty()) << told.front();
  EXPECT_EQ(tip.Count(), 1);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "更新列表");
  EXPECT_EQ(rows[1].rfind("第1组|", 0), 0u);
  EXPECT_EQ(rows[3].rfind("第2组|", 0), 0u);

  // The first group's record took its candidate's title; the list shows it.
  const std::string firstTitle = rows[1].substr(rows[1].find('|') + 1);
  const std::string secondTitle = rows[3].substr(rows[3].find('|') + 1);
  EXPECT_EQ(rows[2], "|Cnki:" + firstTitle + "|x");
  std::vector<std::string> expected{"Cnki:" + firstTitle, secondTitle};
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(DispatchUntil([&] { return ListedTitles() == expected; }));
  EXPECT_EQ(ListedTitles(), expected);
  EXPECT_FALSE(watchdog.Fired());
}

// A web update of the record open in the editor, then a field typed there
// and 保存: the record keeps the update and gains the typed field, instead
// of the editor writing its older copy back over the update.
TEST_F(RecordUpdatePageTest, AnUpdateOfTheEditorsRecordStaysThroughItsNextSave) {
  Folivex::Test::ModalWatchdog watchdog;
  const std::int32_t folder = AddFolder(2, "更新夹");
  const std::int32_t liid = AddRecords(folder, 1).front();
  ShowFolder(folder);
  auto* editor = RecordPaneTest::FindDescendant<CEditHtmView>(mainFrame);
  ASSERT_NE(editor, nullptr);
  MakeCurrent(liid);
  const std::string before = Stored("Title", liid);
  ASSERT_TRUE(DispatchUntil([&] {
    return editor->GetCurrentRecordId() == liid && !editor->Controller().GetBookmarks().empty() &&
           Shown(editor, "Title") == before;
  })) << "the editor shows record " << editor->GetCurrentRecordId() << " titled " << Shown(editor, "Title");

  // The box ends itself after its moment; ending it from here could reach it
  // before its loop runs, and nothing would end the loop then.
  OnModal<CWorkTipBox> tip([](CWorkTipBox&) {});
  std::string ticked;
  OnModal<CDownloadRepeatResult> result([&](CDownloadRepeatResult& dialog) {
    const auto& rows = dialog.Rows();
    ASSERT_GE(rows.size(), 2u);
    ASSERT_EQ(rows[1].kind, CDownloadRepeatResult::Row::kCandidate);
    dialog.SetTicked(1, true);
    ticked = rows[1].cells[2];
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
  });
  list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ASSERT_TRUE(list->OnCommand(ListCommandIds::kAutoUpdate));
  ASSERT_TRUE(DispatchUntil([&] { return result.Count() == 1; }));
  ASSERT_FALSE(ticked.empty());
  ASSERT_NE(ticked, before);
  ASSERT_EQ(Stored("Title", liid), ticked);
  EXPECT_TRUE(DispatchUntil([&] { return Shown(editor, "Title") == ticked; }))
      << "the editor shows " << Shown(editor, "Title");

  // 卷 typed as the page's own input, then the ribbon's 保存.
  RunScript(editor,
            "var e = document.querySelector('tr[data-sid=\"Vol\"] .fv-edit'); e.focus();"
            " document.execCommand('selectAll'); document.execCommand('insertText', false, '12'); return 'done';");
  ASSERT_TRUE(DispatchUntil([&] { return editor->IsModified(); }));
  ASSERT_TRUE(DispatchUntil([&] { return mainFrame->IsCommandEnabled(CommandIds::kSaveRecord); }));
  ASSERT_TRUE(mainFrame->ExecuteCommand(CommandIds::kSaveRecord));
  ASSERT_TRUE(DispatchUntil([&] { return Stored("Vol", liid) == "12"; })) << "卷 is " << Stored("Vol", liid);
  EXPECT_EQ(Stored("Title", liid), ticked);
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
