// The program's main frame over the record editor: closing it while the
// editor holds a changed record (the frame asks, and the answer decides
// whether the change is stored or the program stays).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/editor/tests/EditorPageFixture.h"
#include "tests/support/EventWait.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/tests/FrameTreeShown.h"
#include "Folivex/ui/MessageBox.h"

namespace {

using namespace RecordPaneTest;

class ProgramEditor : public EditorPage {
 protected:
  // The main frame over the fixture database, its list showing `folder`
  // with `record` in the editor.
  void OpenMainFrame(CMainFrame*& mainFrame, std::int32_t folder, std::int32_t record) {
    mainFrame = new CMainFrame;
    ASSERT_TRUE(mainFrame->LoadFrame());
    mainFrame->SetSize(1200, 860);
    mainFrame->Show();
    list = CLIReportWnd::GetRegistered();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Folivex::Test::FrameTreeShown(mainFrame));
    ASSERT_TRUE(WaitForList());
    editor = FindDescendant<CEditHtmView>(mainFrame);
    ASSERT_NE(editor, nullptr);
    // The records shown as the program's automation asks for them.
    ListShowRequest show;
    show.kind = ListShowRequest::kNode;
    show.tab = -1;
    show.notifyWindow = nullptr;
    show.selectRecord = record;
    show.nodeCode = folder;
    ASSERT_EQ(SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS,
                          reinterpret_cast<WPARAM>(&show)),
              1);
    // The frame's timers keep its queue busy: the page is waited for, not
    // the queue.
    ASSERT_TRUE(DispatchUntil([&] {
      return editor->GetCurrentRecordId() == record && !editor->Controller().GetBookmarks().empty();
    }));
  }
};

// Closing the program's main frame while the editor holds a change: the
// frame asks, Yes stores the change and No drops it, and the program
// closes; Cancel, and Yes whose save cannot store (the disk full), keep the
// program open with the change still in the page.
TEST_F(ProgramEditor, ClosingTheProgramAsksAboutTheChangedRecord) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 2);
  home.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
  const struct {
    const char* label;
    int answer;
    bool diskFull;
    bool stored;
    bool closes;
  } cases[] = {{"Yes", IDYES, false, true, true},
               {"No", IDNO, false, false, true},
               {"Cancel", IDCANCEL, false, false, false},
               {"Yes with the disk full", IDYES, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CMainFrame* mainFrame = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenMainFrame(mainFrame, folder, ids[1]));
    const std::string before = Title(ids[1]);
    const std::string typed = std::string("Closed with ") + c.label;
    TypeTitle(typed);
    if (c.diskFull) RefuseSaves();
    const std::size_t reports = Reported().size();
    {
      BoxAnswerer answer(c.answer);
      EXPECT_EQ(mainFrame->Close(), c.closes);
      EXPECT_EQ(answer.texts, std::vector<std::string>{"题录文件已经改变，是否保存？"});
      EXPECT_EQ(answer.captions, std::vector<std::string>{"消息"});
      ASSERT_EQ(answer.buttons.size(), 3u);
      EXPECT_EQ(answer.buttons[0].rfind("是", 0), 0u) << answer.buttons[0];
      EXPECT_EQ(answer.buttons[1].rfind("否", 0), 0u) << answer.buttons[1];
      EXPECT_EQ(answer.buttons[2].rfind("取消", 0), 0u) << answer.buttons[2];
    }
    if (c.diskFull) {
      AcceptSaves();
      EXPECT_EQ(Reported().size(), reports + 1) << "the failed save is not told";
    }
    if (!c.closes) {
      // Still open, the record as the user left it: changed in the page,
      // not stored.
      EXPECT_TRUE(mainFrame->IsShown());
      EXPECT_NE(GetRegisteredWindow(WindowNumbers::EditHtmView), nullptr);
      EXPECT_TRUE(editor->IsModified());
      EXPECT_EQ(PageTitle(), typed);
      EXPECT_EQ(Title(ids[1]), before);
      BoxAnswerer answer(IDNO);
      EXPECT_TRUE(mainFrame->Close());
    }
    ASSERT_TRUE(DispatchUntil([&] { return !GetRegisteredWindow(WindowNumbers::EditHtmView); }));
    list = nullptr;
    editor = nullptr;
    EXPECT_EQ(Title(ids[1]), c.stored ? typed : before) << LastReport();
  }
}

}  // namespace
