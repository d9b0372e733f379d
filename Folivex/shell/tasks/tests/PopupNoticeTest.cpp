// Corner notices as real windows: notice 500 with its counts and link (the
// owner is told of the click and, once, of the close), and the plain and
// unknown notices, and detail lines below the counts. Leaves
// build/screenshots/notice-500.png and notice-500-failures.png.
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/shell/tasks/tests/TaskWindowsTestSupport.h"
#include "tests/support/EventWait.h"

#include <wx/display.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace {

using namespace TaskWindowsTest;

void ClickAt(wxWindow* window, int x, int y) {
  for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.m_x = x;
    event.m_y = y;
    window->GetEventHandler()->ProcessEvent(event);
  }
}

TEST(PopupNoticeTest, Notice500LinkReportsItsRecordsAndTheCloseOnce) {
  FrameStandIn frame;
  std::string clickedCommand;
  int clickedId = 0;
  frame.handler = [&](UINT message, WPARAM code, LPARAM lParam) -> LRESULT {
    if (message == WM_POPUP_NOTIFY && code == kPopupItemClicked) {
      const auto* item = reinterpret_cast<const PopupNoticeItem*>(lParam);
      clickedId = item->id;
      clickedCommand = item->linkCommand;
      item->popup->Close();  // as the main frame does for the link
    }
    return 1;
  };
  CPopupNotice* notice = ShowRtfNoticeWithCounts(500, 2, 1, "1,3");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Text().body, "　　Folivex下载全文文件已经完成，本次下载成功2条，失败1条。");
  EXPECT_TRUE(notice->Layout().HasLink());
  const wxRect work = wxDisplay(0u).GetClientArea();
  EXPECT_EQ(notice->GetScreenRect().GetRight(), work.GetRight());
  EXPECT_EQ(notice->GetScreenRect().GetBottom(), work.GetBottom() - 20);
  SaveScreenshot(notice, "notice-500.png");

  const auto link = notice->Layout().LinkRect();
  ClickAt(notice, (link.left + link.right) / 2, (link.top + link.bottom) / 2);
  EXPECT_EQ(clickedId, CPopupNoticeLayout::kLinkId);
  EXPECT_EQ(clickedCommand, "1,3");
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  int closes = 0;
  for (const auto& m : frame.received)
    closes += m.message == WM_POPUP_NOTIFY && m.wParam == kPopupStateChanged;
  EXPECT_EQ(closes, 1);
}

// Each detail line starts a line of its own below the counts, however short.
TEST(PopupNoticeTest, DetailsStandOnLinesOfTheirOwnBelowTheCounts) {
  FrameStandIn frame;
  const auto height = [](const std::string& details) {
    CPopupNotice* notice = ShowRtfNoticeWithCounts(500, 1, 3, "7", details);
    const CPopupNoticeLayout::Rect text = notice->Layout().TextRect();
    notice->Close();
    return text.bottom - text.top;
  };
  const int counts = height("");
  const int two = height("“A”：x\n“B”：y");
  const int line = height("“A”：x\n“B”：y\n“C”：z") - two;
  EXPECT_GT(line, 0);
  EXPECT_EQ(two - counts, 2 * line);
  CPopupNotice* notice =
      ShowRtfNoticeWithCounts(500, 1, 2, "7", "“Salt substitutes”：对象没有找到\n“Sodium intake”：链接下载到的不是PDF文件");
  EXPECT_EQ(notice->Text().body,
            "　　Folivex下载全文文件已经完成，本次下载成功1条，失败2条。\n“Salt substitutes”：对象没有找到\n"
            "“Sodium intake”：链接下载到的不是PDF文件");
  SaveScreenshot(notice, "notice-500-failures.png");
  notice->Close();
  EXPECT_TRUE(Folivex::Test::DispatchQueued());
}

// A backup's notice lists below its count what the backup holds otherwise.
TEST(PopupNoticeTest, TheBackupNoticeListsItsDetails) {
  FrameStandIn frame;
  CPopupNotice* notice =
      ShowRtfNoticePlain(501, 6, "附件文件“缺失.pdf”无法读取，没有导出它的内容\n目录名“丙\\x01丁”不能写入文件，导出为“丙 丁”");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Text().body,
            "　　Folivex云备份上传已经完成，本次一共备份6条文献。\n附件文件“缺失.pdf”无法读取，没有导出它的内容\n"
            "目录名“丙\\x01丁”不能写入文件，导出为“丙 丁”");
  SaveScreenshot(notice, "notice-501-details.png");
  notice->Close();
  EXPECT_TRUE(Folivex::Test::DispatchQueued());
}

TEST(PopupNoticeTest, NoLinkWithoutSuccessesAndNothingForUnknownTexts) {
  FrameStandIn frame;
  CPopupNotice* none = ShowRtfNoticeWithCounts(500, 0, 3, "");
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->Layout().HasLink());
  CPopupNotice* plain = ShowRtfNoticePlain(502, 40);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Text().body, "　　Folivex云备份下载任务已经完成，本次一共下载导入40条文献。");
  EXPECT_FALSE(plain->Layout().HasLink());
  CPopupNotice* imported = ShowRtfNotice(472, "", 0, "ids");
  ASSERT_NE(imported, nullptr);
  EXPECT_FALSE(imported->Layout().HasLink()) << "a count of 0 shows no link even for 472";
  EXPECT_EQ(ShowRtfNotice(471, "", 1, ""), nullptr);

  // The close box closes; the owner hears it once per notice.
  for (CPopupNotice* notice : {none, plain, imported}) {
    const auto box = notice->Layout().CloseRect();
    ClickAt(notice, box.left + 5, box.top + 5);
  }
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  int closes = 0;
  for (const auto& m : frame.received)
    closes += m.message == WM_POPUP_NOTIFY && m.wParam == kPopupStateChanged;
  EXPECT_EQ(closes, 3);
}

// The notice's time running out while the pointer rests on it leaves it up,
// whether its enter has arrived or not; once the pointer has left, the time
// running out closes it, and the owner hears the close once.
TEST(PopupNoticeTest, StaysWhileThePointerRestsOnIt) {
  FrameStandIn frame;
  CPopupNotice* notice = ShowRtfNoticeWithCounts(500, 2, 0, "4");
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(Folivex::Test::WaitForPaint(notice));
  const wxWeakRef<wxWindow> alive(notice);
  const auto timeUp = [&] {
    wxTimer stand;
    wxTimerEvent event(stand);
    notice->GetEventHandler()->ProcessEvent(event);
    return Folivex::Test::DispatchQueued();
  };
  wxUIActionSimulator mouse;
  const struct {
    const char* pointer;
    wxPoint at;
    bool stays;
  } cases[] = {
      {"on the notice's text", notice->GetScreenRect().GetPosition() + wxPoint(30, 30), true},
      {"on its link", notice->ClientToScreen(wxPoint(notice->Layout().LinkRect().left + 5, notice->Layout().LinkRect().top + 5)),
       true},
      {"away from it", notice->GetScreenRect().GetPosition() - wxPoint(40, 40), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    mouse.MouseMove(c.at);
    ASSERT_TRUE(Folivex::Test::DispatchInput());
    ASSERT_TRUE(timeUp());
    EXPECT_EQ(alive && notice->IsShown(), c.stays);
  }
  int closes = 0;
  for (const auto& m : frame.received)
    closes += m.message == WM_POPUP_NOTIFY && m.wParam == kPopupStateChanged;
  EXPECT_EQ(closes, 1);
}

}  // namespace
