// The record editor's insertions on the real page, as a user makes them: the
// web-link list's context menu and "插入新链接", the full-text list's "＋"
// with the open-file dialog, the folder list's "＋" with the engine's folder
// chooser. Each entry shows on the page and, after Ctrl+S, in the database;
// a folder added and saved can be removed again with the next save. And
// the page's scripts never run inside another one's wait for its answer.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "Folivex/recordview/commands/EditorMenuRules.h"
#include "Folivex/recordview/commands/InsertLinkDlg.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/editor/HtmlEditorControl.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/tests/RecordPaneFixture.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"
#include "tests/support/FileChooserUser.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::OnModal;
using LibraryViewsTest::Ids;

void Click(wxDialog& dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog.FindWindow(id));
  dialog.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

using Folivex::Test::MenuChoice;
using FileDialogUser = Folivex::Test::FileChooserUser;

class EditorInsertions : public RecordPaneTest::RecordPaneFixture {
 protected:
  void SetUp() override {
    RecordPaneFixture::SetUp();
    InstallPages();
    RecordReports();
  }

  // The literature page with the record current in the editor tab.
  void ShowRecordInEditor(std::int32_t folder, int count, std::int32_t liid) {
    OpenPage();
    if (HasFatalFailure()) return;
    editor = pageFrameWnd->GetEditorView();
    ShowFolder(folder, count);
    if (HasFatalFailure()) return;
    MakeCurrent(liid);
    ASSERT_TRUE(DispatchUntil([&] {
      return editor->GetCurrentRecordId() == liid && !editor->Controller().GetBookmarks().empty();
    }));
    Drain();
  }

  std::string RunScript(const std::string& script) {
    return static_cast<CHtmlEditorControl*>(editor->GetControl())->RunPageScript(script);
  }

  // What a user does on the list of `kind`: "contextmenu" on the list (or
  // on its entry `entry`), or a click on its "＋".
  void OnList(const std::string& kind, const std::string& action, int entry = -1) {
    const std::string list = "document.querySelector('.fv-list[data-kind=\"" + kind + "\"]')";
    const std::string item = list + ".querySelectorAll('.fv-item')[" + std::to_string(entry) + "]";
    const std::string target = action == "add" ? list + ".querySelector('.fv-add')" : entry < 0 ? list : item;
    const std::string event = action == "add" ? "new MouseEvent('click', {bubbles: true, cancelable: true})"
                                              : "new MouseEvent('contextmenu', {bubbles: true, cancelable: true})";
    ASSERT_EQ(RunScript("(function () { " + target + ".dispatchEvent(" + event + "); return 'sent'; })()"), "sent");
  }

  // The entries the page shows in the list of `kind`, "|"-separated.
  std::string Shown(const std::string& kind) {
    return RunScript("(function () { return Array.prototype.map.call(document.querySelectorAll("
                     "'.fv-list[data-kind=\"" + kind + "\"] .fv-item'), function (e) { return e.textContent; })"
                     ".join('|'); })()");
  }

  // Ctrl+S pressed in the page, and the save through.
  void SaveWithCtrlS() {
    ASSERT_EQ(RunScript("(function () { document.body.dispatchEvent(new KeyboardEvent('keydown',"
                        " {key: 's', ctrlKey: true, bubbles: true})); return 'sent'; })()"),
              "sent");
    ASSERT_TRUE(DispatchUntil([&] { return !editor->IsModified(); }));
    Drain();
    EXPECT_TRUE(Reported().empty()) << Reported().front();
  }

  CEditHtmView* editor = nullptr;
};

TEST_F(EditorInsertions, LinkFilesAndFolderShowOnThePageAndAreSaved) {
  Folivex::Test::ModalWatchdog watchdog;
  const std::int32_t heart = AddFolder(1, "心血管");
  const std::int32_t review = AddFolder(1, "综述");
  const Ids ids = AddRecords(heart, 2);
  const std::int32_t liid = ids[1];
  // A file name may hold the ";" that joins the paths handed to the page.
  const std::vector<std::filesystem::path> files = {home.WriteFile("papers/全文 一.pdf", "%PDF-1.4 one"),
                                                    home.WriteFile("papers/a;b.pdf", "%PDF-1.4 two")};
  ShowRecordInEditor(heart, 2, liid);
  ASSERT_FALSE(editor->IsModified());
  ASSERT_EQ(Shown("ExAllFolder"), "心血管");

  // A web link through the list's context menu and "插入链接".
  {
    MenuChoice menu("插入新链接");
    OnModal<CInsertLinkDlg> user([](CInsertLinkDlg& dialog) {
      static_cast<wxTextCtrl*>(dialog.FindWindow(EditorMenuRules::kDisplayTextEdit))
          ->SetValue(wxString::FromUTF8("PubMed 摘要"));
      static_cast<wxTextCtrl*>(dialog.FindWindow(EditorMenuRules::kAddressEdit))
          ->SetValue("https://pubmed.example/12345");
      static_cast<wxTextCtrl*>(dialog.FindWindow(EditorMenuRules::kRemarkEdit))->SetValue(wxString::FromUTF8("备注"));
      Click(dialog, wxID_OK);
    });
    OnList("ExUrl", "menu");
    ASSERT_TRUE(DispatchUntil([&] { return user.Count() == 1 && editor->IsModified(); }));
    Drain();
    EXPECT_EQ(menu.Chosen(), 1);
  }
  EXPECT_EQ(Shown("ExUrl"), "PubMed 摘要");

  // Two full texts through the list's "＋" and the open-file dialog.
  {
    FileDialogUser user(files);
    OnList("ExFullFile", "add");
    ASSERT_TRUE(DispatchUntil([&] { return user.Count() == 1 && !Shown("ExFullFile").empty(); }));
  }
  EXPECT_EQ(Shown("ExFullFile"), "a;b|全文 一");

  // A folder through the folder list's "＋" and the engine's chooser.
  {
    OnModal<FolIO::FolderChooserDlg> user([](FolIO::FolderChooserDlg& chooser) { LibraryViewsTest::PickChooserFolder(chooser, "综述"); });
    OnList("ExAllFolder", "add");
    ASSERT_TRUE(DispatchUntil([&] { return user.Count() == 1 && Shown("ExAllFolder") != "心血管"; }));
  }
  EXPECT_EQ(Shown("ExAllFolder"), "心血管|综述");
  RunScript("(function () { document.querySelector('tr[data-sid=\"ExAllFolder\"]').scrollIntoView(); return ''; })()");
  Drain();
  Folivex::Test::SaveWindowScreenshot(frame, "editor_insertions.png");

  SaveWithCtrlS();
  const std::string where = " WHERE LIID=" + std::to_string(liid);
  EXPECT_EQ(Scalar("SELECT group_concat(Title || ' ' || (Tag & 255), '|') FROM (SELECT Title, Tag FROM Adjunct" + where +
                " ORDER BY Tag & 255, Title)"),
            "a;b 1|全文 一 1|PubMed 摘要 3");
  EXPECT_EQ(Scalar("SELECT Link || ' ' || Describe FROM Adjunct" + where + " AND Tag & 255 = 3"),
            "https://pubmed.example/12345 备注");
  EXPECT_EQ(Scalar("SELECT group_concat(FOID, ' ') FROM (SELECT FOID FROM FolderNexus" + where + " ORDER BY FOID)"),
            std::to_string(heart) + " " + std::to_string(review));

  // The folder just saved is removed from the record again (its context
  // menu, "删除链接") and the next save takes the record out of it; the
  // saved attachments are not stored twice.
  {
    MenuChoice menu("删除链接");
    OnList("ExAllFolder", "menu", 1);
    ASSERT_TRUE(DispatchUntil([&] { return menu.Chosen() == 1 && editor->IsModified(); }));
    Drain();
  }
  EXPECT_EQ(Shown("ExAllFolder"), "心血管");
  SaveWithCtrlS();
  // Removed without Shift: the recycle bin keeps what it can restore.
  EXPECT_EQ(Scalar("SELECT group_concat(FOID || ' ' || IFNULL(FromFOID, 0), '|') FROM (SELECT FOID, FromFOID FROM "
                "FolderNexus" + where + " ORDER BY FOID)"),
            "99 " + std::to_string(review) + "|" + std::to_string(heart) + " 0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adjunct" + where), "3");
  EXPECT_FALSE(watchdog.Fired());
}

// While a script waits for its answer, timers and the toolbar's updates go
// on; a script they started then would be handed the waiting one's answer.
TEST_F(EditorInsertions, ScriptsNeverRunInsideAnothersWait) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 1);
  ShowRecordInEditor(folder, 1, ids[0]);
  auto* control = static_cast<CHtmlEditorControl*>(editor->GetControl());
  bool fired = false;
  bool busy = false;
  bool refused = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    fired = true;
    busy = control->IsRunningScript();
    try {
      control->RunPageScript("'inner'");
    } catch (const CComError&) {
      refused = true;
    }
  });
  timer.StartOnce(50);
  const std::string slow = "(function () { var t = Date.now(); while (Date.now() - t < 500) {} return 'outer'; })()";
  EXPECT_EQ(control->RunPageScript(slow), "outer");
  ASSERT_TRUE(fired) << "the timer did not fire while the script ran";
  EXPECT_TRUE(busy);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(control->IsRunningScript());
  EXPECT_EQ(control->RunPageScript("'after'"), "after");
}

}  // namespace
