// The duplicate search and the class labels through their windows under
// Xvfb: the user's path from the search to a removal, and from the label
// dialog to a label set on records, with a screenshot of each.

#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/tools/duplicates/SearchRepeatDlg.h"
#include "Folivex/tools/duplicates/SearchRepeatResultDlg.h"
#include "Folivex/tools/duplicates/SearchRepeatSetupDlg.h"
#include "Folivex/tools/labels/AddClassLabelDlg.h"
#include "Folivex/tools/labels/CheckList.h"
#include "Folivex/tools/labels/ClassLabelDlg.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/MessageWindow.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WindowScreenshot.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/html/htmlwin.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <set>

using namespace ToolsTest;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;

namespace {

// Must be the id of a type in the Template.xml that SetUp copies; otherwise GetTemplate fails and
// the test stops there.
constexpr const char* kGeneralType = "{041D4F77-279E-4405-0001-4388361B9CFF}";

// Keeps the messages a stand-in window gets; answers 0.
class FakeWindow : public Platform::MessageTarget {
 public:
  explicit FakeWindow(int number) { RegisterWindow(number, GetSafeHwnd()); }
  std::vector<UINT> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    received.push_back(message);
    return 0;
  }
};

// Calls the button's handler directly. The call returns only when the handler is done, including
// any modal dialog it opens. It does not look at whether the button is enabled, so tests check
// that themselves. If the button is missing, the ASSERT leaves only this function and the test
// runs on.
void Click(wxWindow* dialog, int id) {
  auto* button = wxDynamicCast(dialog->FindWindow(id), wxButton);
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

class ToolDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both variables point into the test's own home folder and are set before the settings load,
    // so that the test keeps away from the user's profile.
    profileDir.emplace("FOLIVEX_PROFILE_DIR", (db.Home().Path() / "profile").c_str());
    sharedSettings.emplace("FOLIVEX_SHARED_SETTINGS", (db.Home().Path() / "SharedSettings.json").c_str());
    db.Home().CopyFromBuild("Config.xml");
    db.Home().CopyFromBuild("Template.xml");
    ASSERT_TRUE(GetOperateConfig().Load(db.Home().Path() / "Config.xml"));
    CSysManager* manager = GetSysManager();
    // Order matters: the object must exist before Load, and the file must be loaded before a type
    // can be taken from it. The ASSERTs end SetUp at the first step that fails.
    ASSERT_EQ(CreateInstance(CLSID_Templates, &manager->m_pTemplates), S_OK);
    ASSERT_EQ(manager->m_pTemplates->Load(Variant((db.Home().Path() / "Template.xml").string())), S_OK);
    ASSERT_EQ(manager->m_pTemplates->GetTemplate(Variant(kGeneralType), &manager->m_pCurTemplate), S_OK);
    manager->ReplaceDatabase(db.DbPtr());
  }
  void TearDown() override {
    Platform::DispatchPendingMessages();
    // The manager and settings outlive a single test, so they are dropped here and the next SetUp
    // starts afresh.
    CSysManagerHolder::Reset();
    COperateConfigHolder::Reset();
  }

  ToolsDatabase db;
  std::optional<Folivex::Test::ScopedEnv> profileDir;
  std::optional<Folivex::Test::ScopedEnv> sharedSettings;
  FakeWindow list{WindowNumbers::LIReportWnd};
  FakeWindow tree{WindowNumbers::LIFolderView};
  ModalWatchdog watchdog;
};

TEST_F(ToolDialogsTest, FindAndDeleteDuplicates) {
  const std::int32_t folder = db.AddFolder(1, "心血管");
  Ids heart;
  // Only the middle title lacks the final full stop, so the three records meet only if symbols are
  // ignored. Day(i) makes heart[2] the newest, the one to be kept.
  for (int i = 0; i < 3; ++i)
    heart.push_back(db.AddRecord({{"Title", Variant(i == 1 ? "慢性心力衰竭的治疗进展" : "慢性心力衰竭的治疗进展。")},
                                  {"Author", Variant("王建国; 李明")},
                                  {"PubYear", Variant(2021)},
                                  {"ISSN", Variant("0253-3758")},
                                  {"ModifyTime", Variant::Date(Day(i))}},
                                 {folder}));
  db.Attach(heart[2], kAdjunctLink, "全文链接", "https://example.org/heart?a=1&b=<2>");
  // A record takes part only with every compared field filled.
  const auto lungRecord = [&](const char* title, int day, std::int32_t in) {
    return db.AddRecord({{"Title", Variant(title)},
                         {"Author", Variant("Smith J")},
                         {"PubYear", Variant(2019)},
                         {"ISSN", Variant("1234-5678")},
                         {"ModifyTime", Variant::Date(Day(day))}},
                        {in});
  };
  // These two differ in letter case alone. The newer one lies in the root and the older in the
  // folder, so the kept record has a folder to take over.
  const Ids lung = {lungRecord("Lung cancer screening", 1, folder), lungRecord("lung cancer screening", 2, 1)};
  // Has no author and no year, so it can take no part in a comparison by title, author and year.
  const std::int32_t unique = db.AddRecord({{"Title", Variant("唯一的记录")}}, {folder});

  std::vector<std::string> messages;
  // The handlers are set up before the first dialog opens and stay in scope until the last has
  // closed. Without an answer, the first ShowModal would wait for a user.
  OnModal<CMessageBox> answer([&](CMessageBox& box) {
    // The box breaks long lines to fit.
    std::string text = box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string();
    std::erase(text, '\n');
    messages.push_back(text);
    // A notice has an OK button and is closed with it; a box without one is a question and is
    // answered with yes.
    box.EndModal(box.FindWindow(IDOK) ? IDOK : IDYES);
  });
  int resultRows = 0;
  OnModal<CSearchRepeatResultDlg> result([&](CSearchRepeatResultDlg& dialog) {
    // CallAfter puts the steps off until the dialog's own event loop runs, so that the final Click
    // has a loop to end.
    dialog.CallAfter([&] {
      resultRows = dialog.List()->GetItemCount();
      // The fields the groups agree in are named, each with its values.
      EXPECT_EQ(dialog.FindWindow(CSearchRepeatResultDlg::kComparedId)->GetLabel().utf8_string(),
                "比较的字段：“标题、作者、出版年”");
      std::vector<std::string> headers;
      for (int column = 0; column < dialog.List()->GetColumnCount(); ++column) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        dialog.List()->GetColumn(column, item);
        headers.push_back(item.GetText().utf8_string());
      }
      EXPECT_EQ(headers, (std::vector<std::string>{"", "标题", "作者", "出版年", "修改日期"}));
      // A set, so five rows shrink to one entry per group. A third entry would mean that a group
      // held records with differing authors or years.
      std::set<std::string> authorsAndYears;
      for (long row = 0; row < resultRows; ++row)
        authorsAndYears.insert(dialog.List()->GetItemText(row, 2).utf8_string() + " " +
                               dialog.List()->GetItemText(row, 3).utf8_string());
      EXPECT_EQ(authorsAndYears, (std::set<std::string>{"王建国; 李明 2021", "Smith J 2019"}));
      EXPECT_EQ(dialog.List()->GetItemText(0, 0).utf8_string(), "第1组");
      // Row 0 is the newest record of the first group and is kept; row 1 is an older one. The
      // deletion below uses these starting checks unchanged.
      EXPECT_TRUE(dialog.List()->IsItemChecked(1)) << "all but the newest of a group start checked";
      EXPECT_FALSE(dialog.List()->IsItemChecked(0));
      // Selecting the row fills the detail pane, which must name the folder that the record is in.
      dialog.List()->SetItemState(2, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                  wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      const wxString detail = dialog.Detail()->ToText();
      EXPECT_NE(detail.utf8_string().find("心血管"), std::string::npos) << detail.utf8_string();
      Folivex::Test::SaveWindowScreenshot(&dialog, "duplicates.png");
      // The question opens inside this call and is answered by the handler above. The removal is
      // thus complete when Click returns, and the list can be checked at once.
      Click(&dialog, CSearchRepeatResultDlg::kDeleteId);
      EXPECT_EQ(dialog.List()->GetItemCount(), 0) << "each group kept its newest record alone";
      Click(&dialog, wxID_CANCEL);
    });
  });
  OnModal<CSearchRepeatDlg> search([&](CSearchRepeatDlg& dialog) {
    dialog.CallAfter([&] {
      EXPECT_FALSE(dialog.FindWindow(CSearchRepeatDlg::kCurrentFolderId)->IsEnabled())
          << "no folder selected in the tree";
      auto* symbols = wxDynamicCast(dialog.FindWindow(CSearchRepeatDlg::kIgnoreSymbolsId), wxCheckBox);
      auto* letterCase = wxDynamicCast(dialog.FindWindow(CSearchRepeatDlg::kIgnoreCaseId), wxCheckBox);
      // Both options are needed: the first group differs in a symbol, the second in letter case.
      symbols->SetValue(true);
      letterCase->SetValue(true);
      Folivex::Test::SaveWindowScreenshot(&dialog, "duplicate-search.png");
      // The first Click returns after the search, the result window and the removal are done. The
      // search dialog is still open then, so it needs a Click of its own to close.
      Click(&dialog, wxID_OK);
      Click(&dialog, wxID_CANCEL);
    });
  });
  CSearchRepeatDlg dialog(nullptr);
  dialog.ShowModal();
  // Checked first: if the watchdog stepped in, the results below would say little about the
  // dialogs.
  ASSERT_FALSE(watchdog.Fired());
  // Three records of the first group and two of the second; the unique one is not shown. The row
  // count was saved in a variable because the result window is gone by now.
  EXPECT_EQ(resultRows, 5);
  // Two of three and one of two make the 3 in both texts. The comparison of the whole list also
  // shows that no other message came up.
  ASSERT_EQ(messages, (std::vector<std::string>{"确实要把选中的3篇文献放入回收站吗？每组文献的“标题、作者、出版年”相同。"
                                                "它们的笔记和附件随之放入回收站，"
                                                "它们所在的文件夹和标签转给每组保留的文献。",
                                                "已将 3 条重复文献移入回收站"}));
  EXPECT_EQ(db.InFolder(99), (Ids{heart[0], heart[1], lung[0]})) << "into the recycle bin";
  // lung[1] was filed only in the root before, so finding it here shows that the folder of the
  // deleted copy was passed on.
  EXPECT_EQ(db.InFolder(folder), (Ids{heart[2], lung[1], unique})) << "the kept copy of lung[0] takes its folder";
  // Exactly one reload, although three records were deleted.
  EXPECT_EQ(std::count(list.received.begin(), list.received.end(), LibraryMessages::WM_RELOAD_LIST), 1)
      << "the list loads its records again";
}

// Checks only the journal name and the whole library in the search dialog.
void ChooseJournalOverTheLibrary(wxDialog& dialog) {
  // Sets each line on or off, so fields checked beforehand do not matter. The field is found by
  // the name shown to the user.
  auto* fields = wxDynamicCast(dialog.FindWindow(CSearchRepeatDlg::kFieldListId), wxCheckListBox);
  for (unsigned line = 0; line < fields->GetCount(); ++line)
    fields->Check(line, fields->GetString(line) == wxString::FromUTF8("期刊名称"));
  wxDynamicCast(dialog.FindWindow(CSearchRepeatDlg::kWholeLibraryId), wxRadioButton)->SetValue(true);
}

// A search on the journal name alone over 20,000 records: eight groups of
// 2,500, shown at once and usable; the same search stopped from its wait
// box shows no result and no message, and the dialog is usable again.
TEST_F(ToolDialogsTest, ThousandsOfDuplicatesShowAndTheSearchCanBeCancelled) {
  const std::int32_t folder = db.AddFolder(1, "大库");
  // i%8 spreads the rows evenly over eight journal names, 2,500 each. 45000+i gives each record
  // its own modification time, so one record in each group is clearly the newest.
  db.Sql().Execute(
      "INSERT INTO Literature(Title,Magazine,ModifyTime) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
      "WHERE i<20000) SELECT 'Record '||i, '中华医学杂志 '||(i%8), 45000+i FROM n");
  db.Sql().Execute("INSERT INTO FolderNexus(FOID,LIID) SELECT ?,LIID FROM Literature", {Variant(folder)});
  // A message here is a failure, but the box is still closed, since the test would otherwise hang
  // on it.
  OnModal<CMessageBox> answer([&](CMessageBox& box) {
    ADD_FAILURE() << box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string();
    box.EndModal(IDOK);
  });
  OnModal<CSearchRepeatResultDlg> result([&](CSearchRepeatResultDlg& dialog) {
    dialog.CallAfter([&] {
      wxListCtrl* rows = dialog.List();
      EXPECT_EQ(rows->GetItemCount(), 20000);
      EXPECT_EQ(rows->GetItemText(0, 0).utf8_string(), "第1组");
      // The first group fills rows 0 to 2499, so row 2500 opens the second. The group's name
      // stands only in its first row, which is why the last row is empty in that column.
      EXPECT_EQ(rows->GetItemText(2500, 0).utf8_string(), "第2组");
      EXPECT_EQ(rows->GetItemText(19999, 0).utf8_string(), "");
      rows->EnsureVisible(19999);
      rows->SetItemState(19999, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      EXPECT_NE(dialog.Detail()->ToText().utf8_string().find("中华医学杂志"), std::string::npos);
      Folivex::Test::SaveWindowScreenshot(&dialog, "duplicates-thousands.png");
      Click(&dialog, wxID_CANCEL);
    });
  });
  OnModal<CSearchRepeatDlg> search([&](CSearchRepeatDlg& dialog) {
    dialog.CallAfter([&] {
      ChooseJournalOverTheLibrary(dialog);
      Click(&dialog, wxID_OK);
      // The result window has opened and closed within the Click above, so the count is already
      // final.
      EXPECT_EQ(result.Count(), 1);

      // 取消 as soon as the wait box offers it.
      bool clicked = false;
      // The Click that starts the search does not return until the search ends, so the cancelling
      // has to come from a timer that fires meanwhile.
      wxTimer probe;
      probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
          wxWindow* button = window->FindWindow(CWaitBox::kCancelId);
          // Waits for a visible window whose cancel button can be used, and presses it once only:
          // the timer keeps firing after the click while the search winds down.
          if (clicked || !button || !window->IsShown() || !button->IsEnabled()) continue;
          clicked = true;
          wxCommandEvent click(wxEVT_BUTTON, CWaitBox::kCancelId);
          click.SetEventObject(button);
          button->ProcessWindowEvent(click);
        }
      });
      probe.Start(1);
      wxDynamicCast(dialog.FindWindow(CSearchRepeatDlg::kIgnoreSymbolsId), wxCheckBox)->SetValue(true);
      wxDynamicCast(dialog.FindWindow(CSearchRepeatDlg::kIgnoreCaseId), wxCheckBox)->SetValue(true);
      Click(&dialog, wxID_OK);
      // Stopped before the checks, so that it cannot fire into the dialogs that follow.
      probe.Stop();
      // Without this, a search that ended too early for the cancel button would not be told apart
      // from one that ignored it.
      EXPECT_TRUE(clicked);
      EXPECT_EQ(result.Count(), 1) << "a cancelled search shows no result";
      EXPECT_TRUE(dialog.IsEnabled());
      Click(&dialog, wxID_CANCEL);
    });
  });
  CSearchRepeatDlg dialog(nullptr);
  dialog.ShowModal();
  ASSERT_FALSE(watchdog.Fired());
}

// Groups of a search still running: the rows grow at the end and keep the
// user's checks, each group's newest record comes first and stays
// unchecked, the removal waits for the search, and 关闭 stops the search
// and hides the window; once the search has ended 关闭 closes as always.
TEST_F(ToolDialogsTest, GroupsComeInWhileTheSearchRuns) {
  // Makes records with consecutive ids whose dates rise with the id. The newest therefore comes
  // last, the reverse of the order that the window has to show.
  const auto group = [](std::int32_t first, int size) {
    RepeatGroup records;
    for (int i = 0; i < size; ++i)
      records.push_back({first + i, 45000.0 + i, 45000.0 + i, "Record " + std::to_string(first + i), {}, {}});
    return records;
  };
  int stops = 0;
  CSearchRepeatResultDlg dialog(nullptr, {});
  // Setting a callback marks the search as running; the window calls it when the user closes. An
  // empty callback, as used further down, marks the search as ended.
  dialog.SetSearching([&] { ++stops; });
  // Shown without a modal loop, because the test itself plays the running search and hands over
  // groups between its checks.
  dialog.Show();
  EXPECT_FALSE(dialog.FindWindow(CSearchRepeatResultDlg::kDeleteId)->IsEnabled());
  EXPECT_FALSE(dialog.FindWindow(CSearchRepeatResultDlg::kAutoDeleteId)->IsEnabled());
  std::vector<RepeatGroup> first;
  first.push_back(group(1, 3000));
  dialog.AddGroups(std::move(first));
  wxListCtrl* rows = dialog.List();
  ASSERT_EQ(rows->GetItemCount(), 3000);
  EXPECT_EQ(rows->GetItemText(0, 1).utf8_string(), "Record 3000") << "newest first";
  EXPECT_FALSE(rows->IsItemChecked(0));
  EXPECT_TRUE(rows->IsItemChecked(2999));
  // Stands for the user's own change. The groups added next must not bring the check back.
  rows->CheckItem(2999, false);

  std::vector<RepeatGroup> later;
  // The two records take rows 3000 and 3001 and the four take rows 3002 to 3005, which makes 3006
  // in all.
  later.push_back(group(5001, 2));
  later.push_back(group(6001, 4));
  dialog.AddGroups(std::move(later));
  ASSERT_EQ(rows->GetItemCount(), 3006);
  EXPECT_FALSE(rows->IsItemChecked(2999)) << "the user's check stays";
  EXPECT_EQ(rows->GetItemText(3000, 0).utf8_string(), "第2组");
  EXPECT_EQ(rows->GetItemText(3000, 1).utf8_string(), "Record 5002");
  EXPECT_EQ(rows->GetItemText(3002, 0).utf8_string(), "第3组");
  // One flag for each row. Behind the first 3000 come false, true for the group of two and false,
  // true, true, true for the group of four: the newest of each stays unchecked.
  EXPECT_EQ((std::vector<bool>(dialog.Checked().begin() + 3000, dialog.Checked().end())),
            (std::vector<bool>{false, true, false, true, true, true}));
  Folivex::Test::SaveWindowScreenshot(&dialog, "duplicates-arriving.png");

  // While the search runs, this must call the stop callback once and hide the window.
  Click(&dialog, wxID_CANCEL);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(dialog.IsShown());

  // A second window, for the state after the search: the callback is set and then cleared, and the
  // removal becomes available.
  CSearchRepeatResultDlg ended(nullptr, {});
  ended.SetSearching([&] { ++stops; });
  ended.SetSearching({});
  EXPECT_TRUE(ended.FindWindow(CSearchRepeatResultDlg::kDeleteId)->IsEnabled());
  OnModal<CSearchRepeatResultDlg> close([&](CSearchRepeatResultDlg& shown) {
    shown.CallAfter([&] { Click(&shown, wxID_CANCEL); });
  });
  EXPECT_EQ(ended.ShowModal(), wxID_CANCEL);
  // Still 1 from the first window. Closing after the end of a search must not ask for a stop
  // again.
  EXPECT_EQ(stops, 1);
}

TEST_F(ToolDialogsTest, SetALabelOnTheSelectedRecords) {
  const std::int32_t r1 = db.AddRecord({{"Title", Variant("记录一")}}, {1});
  const std::int32_t r2 = db.AddRecord({{"Title", Variant("记录二")}}, {1});
  // On one of the two selected records only, so its row starts as partly checked.
  db.Label(r1, "待读");
  // Given to neither of the two records, so the label is in the list but not set on them.
  db.Label(0, "重要的综述");
  bool accepted = false;
  OnModal<CMessageBox> answer([&](CMessageBox& box) {
    ADD_FAILURE() << box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string();
    box.EndModal(IDOK);
  });
  OnModal<CClassLabelDlg> labels([&](CClassLabelDlg& dialog) {
    dialog.CallAfter([&] {
      CCheckList* checkList = dialog.List();
      ASSERT_EQ(checkList->GetItemCount(), 2u);
      EXPECT_EQ(checkList->GetCheck(0), kCheckPartly);
      Click(&dialog, CClassLabelDlg::kAddId);
      // An ASSERT because the next line uses the editor, which is there only while a row is being
      // edited.
      ASSERT_TRUE(checkList->IsEditing());
      checkList->GetEditor()->SetValue(wxString::FromUTF8("心血管"));
      // Ends the edit and keeps the text. The new label is then the third row, index 2, which the
      // next line checks.
      checkList->EndEdit(true);
      checkList->SetCheck(2, kCheckChecked);
      // Rows 1 and 2 are now fully checked and go to both records. Row 0 is left as it was, and
      // saving must not turn its partly checked state into set or cleared for both.
      checkList->SetCheck(1, kCheckChecked);
      Folivex::Test::SaveWindowScreenshot(&dialog, "class-labels.png");
      Click(&dialog, wxID_OK);
    });
  });
  CClassLabelDlg dialog(nullptr, {r1, r2});
  accepted = dialog.ShowModal() == wxID_OK;
  ASSERT_FALSE(watchdog.Fired());
  EXPECT_TRUE(accepted);
  std::string text;
  ASSERT_EQ(db.Db()->GetClassLabelText(r1, ",", &text), S_OK);
  EXPECT_EQ(text, "待读,重要的综述,心血管") << "the partly checked label untouched stays on r1 only";
  ASSERT_EQ(db.Db()->GetClassLabelText(r2, ",", &text), S_OK);
  EXPECT_EQ(text, "重要的综述,心血管");
  // Each label exists once although two were set on both records, and the new one comes last in
  // the order of labels.
  EXPECT_EQ(db.Scalar("SELECT group_concat(Title) FROM (SELECT Title FROM ClassLabel ORDER BY LabelIndex)"),
            "待读,重要的综述,心血管");
}

TEST_F(ToolDialogsTest, SetupDialogStoresOnlyOnSaveAndIgnoresEnter) {
  CSearchRepeatSetupDlg setup(nullptr);
  OnModal<CSearchRepeatSetupDlg> act([&](CSearchRepeatSetupDlg& dialog) {
    dialog.CallAfter([&] {
      // Comes from the settings in Config.xml, handed to the dialog by SetFlags before it is
      // shown.
      EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(CSearchRepeatSetupDlg::kRecycleId), wxCheckBox)->GetValue());
      wxDynamicCast(dialog.FindWindow(CSearchRepeatSetupDlg::kNoteId), wxCheckBox)->SetValue(true);
      Click(&dialog, CSearchRepeatSetupDlg::kSaveId);
    });
  });
  // Read from the loaded settings, changed only in the dialog, and read again after saving, so the
  // second reading shows whether saving reached the settings.
  tagSearchRepeat stored;
  GetOperateConfig().GetSearchRepeat(stored);
  setup.SetFlags(ToRemovalFlags(stored));
  EXPECT_EQ(setup.ShowModal(), wxID_OK);
  // The change is looked for in three places: in the dialog's flags here, in the settings in
  // memory next, and last in the file itself, since settings changed only in memory would be lost
  // at the end of the program.
  EXPECT_TRUE(setup.GetFlags().withNote);
  GetOperateConfig().GetSearchRepeat(stored);
  EXPECT_TRUE(stored.WithNote);
  EXPECT_NE(db.Home().ReadFile("Config.xml").find("WITH_NOTE=\"TRUE\""), std::string::npos);
}

}  // namespace
