// What a user sees of the program on a desktop with a window manager: the
// windows a start puts on the screen, the toolkit's own message boxes in
// Chinese whatever the desktop's language (this program runs with LANG set
// to C.UTF-8), and a failed toolkit check written to the trace log instead
// of a debug box.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/ReportControl.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/startup/GuideDlg.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/AssertTrace.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "bench/DatabaseGenerator.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/MapRecorder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::MapRecorder;
using Folivex::Test::MappedWindow;
using Folivex::Test::WindowManager;

class DesktopStartTest : public Folivex::Test::AppStartFixture {
 protected:
  WindowManager manager_;
};

std::string Describe(const std::vector<MappedWindow>& windows) {
  std::ostringstream text;
  for (const MappedWindow& w : windows)
    text << "\n  0x" << std::hex << w.id << std::dec << " " << w.width << "x" << w.height << "+" << w.x << "+" << w.y
         << (w.overrideRedirect ? " override" : "") << " \"" << w.name << "\" " << w.type;
  return text.str();
}

// The screen as it shows now.
wxImage ScreenImage() { return Folivex::Test::CaptureScreenArea(wxRect(wxPoint(), wxGetDisplaySize())); }

// Pixels of the bare desktop that changed between two pictures of the
// screen: none but under the windows given.
std::vector<wxPoint> DesktopChanges(const wxImage& before, const wxImage& after, const std::vector<wxRect>& windows) {
  std::vector<wxPoint> changed;
  for (int y = 0; y < before.GetHeight(); ++y)
    for (int x = 0; x < before.GetWidth(); ++x) {
      if (before.GetRed(x, y) == after.GetRed(x, y) && before.GetGreen(x, y) == after.GetGreen(x, y) &&
          before.GetBlue(x, y) == after.GetBlue(x, y))
        continue;
      if (std::none_of(windows.begin(), windows.end(), [&](const wxRect& r) { return r.Contains(x, y); }))
        changed.emplace_back(x, y);
    }
  return changed;
}

// GTK's own helper windows (drag and drop, input methods) are mapped off
// the screen at 1x1 or less; a user never sees them.
bool IsOffScreenHelper(const MappedWindow& w) {
  return w.overrideRedirect && (w.width <= 1 || w.height <= 1 || w.x + w.width <= 0 || w.y + w.height <= 0);
}

TEST_F(DesktopStartTest, AStartMapsOnlyTheSplashTheMainWindowAndItsOwnWindows) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  // The installation's pictures: the start shows its splash.
  folder_.CopyFromBuild("Face");
  const wxImage desktopBefore = ScreenImage();
  MapRecorder recorder;
  ASSERT_TRUE(recorder.IsListening());
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame);
  Settle(frame);
  SaveScreenshot(frame, "desktop-start.png");
  const unsigned long main = WindowManager::XWindowOf(frame);
  const std::vector<MappedWindow> mapped = recorder.Mapped();

  // Nothing is drawn on the desktop beside the windows: a pane laid out
  // before its window was on the screen drew its bars there once.
  std::vector<wxRect> windows;
  for (const MappedWindow& w : Folivex::Test::ViewableWindows()) windows.emplace_back(w.x, w.y, w.width, w.height);
  for (const MappedWindow& w : mapped) windows.emplace_back(w.x, w.y, w.width, w.height);
  const std::vector<wxPoint> drawn = DesktopChanges(desktopBefore, ScreenImage(), windows);
  EXPECT_TRUE(drawn.empty()) << drawn.size() << " pixels of the desktop changed, the first at " << drawn.front().x
                             << "," << drawn.front().y;

  bool sawMain = false;
  bool sawSplash = false;
  std::vector<MappedWindow> strays;
  for (const MappedWindow& w : mapped) {
    if (IsOffScreenHelper(w)) continue;
    if (w.id == main) {
      sawMain = true;
    } else if (w.name == CMainFrame::kTitle && !w.overrideRedirect) {
      sawSplash = true;  // the splash carries the window title
    } else if (w.transientFor != main || (w.name.empty() && w.type != "DIALOG" && w.type != "UTILITY")) {
      // Anything else must belong to the main window (a notice, a tip).
      strays.push_back(w);
    }
  }
  EXPECT_TRUE(sawMain) << Describe(mapped);
  EXPECT_TRUE(sawSplash) << Describe(mapped);
  EXPECT_TRUE(strays.empty()) << "mapped during the start:" << Describe(strays) << "\nall:" << Describe(mapped);
  Close();
}

TEST_F(DesktopStartTest, AMaximizedWindowIsMaximizedAgainAfterARestart) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame);
  frame->Maximize();
  ASSERT_TRUE(DispatchUntil([&] { return frame->IsMaximized(); }));
  Settle(frame);
  const wxRect maximized(frame->GetPosition(), frame->GetClientSize());
  Close();
  frame = Start();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(DispatchUntil([&] { return frame->IsMaximized(); }))
      << "closed at " << maximized.x << "," << maximized.y << " " << maximized.width << "x" << maximized.height;
  Settle(frame);
  SaveScreenshot(frame, "desktop-maximized-again.png");
  // Back to a window of its own size, which the next start keeps.
  frame->Maximize(false);
  ASSERT_TRUE(DispatchUntil([&] { return !frame->IsMaximized(); }));
  Settle(frame);
  Close();
  frame = Start();
  ASSERT_TRUE(frame);
  ASSERT_NO_FATAL_FAILURE(SettlePlaced(manager_, frame));
  EXPECT_FALSE(frame->IsMaximized());
  Close();
}

// A question whose owner is a pane at the main window's edge (the folder
// tree asks before deleting) stands over the middle of the main window, as
// does a dialog nobody placed.
TEST_F(DesktopStartTest, BoxesAndDialogsStandOverTheMiddleOfTheMainWindow) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame);
  ASSERT_NO_FATAL_FAILURE(SettlePlaced(manager_, frame));
  wxWindow* pane = frame->GetMainSplitter()->GetPane(0);
  const wxPoint middle = frame->GetScreenRect().GetPosition() + frame->GetScreenRect().GetSize() / 2;
  const auto near = [&](const wxRect& rect) {
    const wxPoint centre = rect.GetPosition() + rect.GetSize() / 2;
    return std::abs(centre.x - middle.x) <= 30 && std::abs(centre.y - middle.y) <= 30;
  };
  wxRect shown;
  {
    Folivex::Test::OnModal<CMessageBox> user([&](CMessageBox& box) {
      SettlePlaced(manager_, &box);
      shown = box.GetScreenRect();
      SaveScreenshot(frame, "desktop-question-over-main-window.png");
      box.EndModal(IDNO);
    });
    EXPECT_EQ(ShowMessageBox("", "确实要删除此文件夹吗？", "", pane, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION),
              IDNO);
  }
  EXPECT_TRUE(near(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height << " over "
                           << middle.x << "," << middle.y;
  {
    wxDialog unplaced(pane, wxID_ANY, "?", wxDefaultPosition, wxSize(300, 200));
    Folivex::Test::OnModal<wxDialog> user([&](wxDialog& dialog) {
      SettlePlaced(manager_, &dialog);
      shown = dialog.GetScreenRect();
      dialog.EndModal(wxID_CANCEL);
    });
    unplaced.ShowModal();
  }
  EXPECT_TRUE(near(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
  Close();
}

// The answer to a toolkit message box, read from the box's own buttons once
// it runs, then given as No.
class ToolkitBoxReader : public wxModalDialogHook {
 public:
  ToolkitBoxReader() { Register(); }
  ~ToolkitBoxReader() override { Unregister(); }

  std::vector<std::string> labels;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (!box) return wxID_NONE;
    wxTheApp->CallAfter([this, box] {
      auto* native = GTK_DIALOG(box->GetHandle());
      for (int response : {GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL, GTK_RESPONSE_YES, GTK_RESPONSE_NO}) {
        GtkWidget* button = gtk_dialog_get_widget_for_response(native, response);
        labels.push_back(button ? gtk_button_get_label(GTK_BUTTON(button)) : "");
      }
      gtk_dialog_response(native, GTK_RESPONSE_NO);
    });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

TEST_F(DesktopStartTest, TheToolkitsMessageBoxesHaveChineseButtonsUnderAnEnglishLocale) {
  ASSERT_STREQ(getenv("LANG"), "C.UTF-8");
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame);
  const struct {
    long style;
    std::vector<std::string> labels;  // OK, Cancel, Yes, No
  } cases[] = {
      {wxYES_NO | wxICON_QUESTION, {"", "", "是", "否"}},
      {wxOK | wxICON_INFORMATION, {"确定", "", "", ""}},
      {wxOK | wxCANCEL, {"确定", "取消", "", ""}},
      {wxYES_NO | wxCANCEL, {"", "取消", "是", "否"}},
  };
  for (const auto& c : cases) {
    ToolkitBoxReader reader;
    wxMessageBox(wxString::FromUTF8("确实要删除选中项吗？"), wxString::FromUTF8("消息"), c.style, frame);
    EXPECT_EQ(reader.labels, c.labels) << c.style;
  }
  // A label the caller chose stays.
  {
    ToolkitBoxReader reader;
    wxMessageDialog box(frame, "?", "?", wxYES_NO);
    box.SetYesNoLabels(wxString::FromUTF8("删除"), wxString::FromUTF8("保留"));
    box.ShowModal();
    EXPECT_EQ(reader.labels, (std::vector<std::string>{"", "", "删除", "保留"}));
  }
  Close();
}

std::vector<std::string> g_asserts;

void RecordAssert(const wxString& file, int line, const wxString&, const wxString& condition, const wxString& message) {
  g_asserts.push_back(file.utf8_string() + "(" + std::to_string(line) + ") " + condition.utf8_string() + " " +
                      message.utf8_string());
}

// The program closed while the record editor shows a record of a large
// database: the editor's toolbar asks its page for states until the end,
// and no toolkit check may fail on the way (a failed one showed a debug box
// that ended the program).
TEST_F(DesktopStartTest, ClosingWithALargeDatabaseAndTheEditorShowingARecordFailsNoCheck) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  std::filesystem::create_directories(folder_.Path() / "DB");
  Bench::MakeLiteratureDatabase(Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt",
                                folder_.Path() / "DB" / "Reference.fvd", 100000);
  g_asserts.clear();
  const wxAssertHandler_t previous = wxSetAssertHandler(&RecordAssert);
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame);
  auto* list = Folivex::Test::FindDescendant<CReportControl>(frame);
  auto* editor = Folivex::Test::FindDescendant<CEditHtmView>(frame);
  ASSERT_TRUE(list && editor);
  ASSERT_TRUE(Folivex::Test::DispatchUntil([&] { return list->GetItemCount() > 0; }));
  ListShowRequest show;
  show.kind = ListShowRequest::kNode;
  show.tab = -1;
  show.notifyWindow = nullptr;
  show.selectRecord = 1;
  show.nodeCode = 2;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&show));
  ASSERT_TRUE(Folivex::Test::DispatchUntil(
      [&] { return editor->GetCurrentRecordId() == 1 && !editor->Controller().GetBookmarks().empty(); }));
  Settle(frame);
  SaveScreenshot(frame, "desktop-close-large.png");
  Close();
  wxSetAssertHandler(previous);
  EXPECT_TRUE(g_asserts.empty()) << g_asserts.front();
}

// The first-run guide as shipped: Enter starts, as a click on 开始使用 does.
TEST(GuideKeysTest, EnterOnTheGuideStarts) {
  WindowManager manager;
  ASSERT_TRUE(manager.IsRunning()) << manager.Error();
  Folivex::Test::TempProgramFolder folder;
  folder.CopyFromBuild("Xslt");
  folder.CopyFromBuild("image");
  Folivex::Test::ModalWatchdog watchdog;
  CGuideDlg guide(nullptr);
  // A key as the user presses it, to the guide as the active window (after
  // other tests the window manager may leave the focus where it was):
  // pressed again until it answers.
  wxTimer press;
  press.Bind(wxEVT_TIMER, [&guide](wxTimerEvent&) {
    if (!guide.IsModal()) return;
    if (!guide.IsActive()) gtk_window_present(GTK_WINDOW(guide.GetHandle()));
    else wxUIActionSimulator().Char(WXK_RETURN);
  });
  press.Start(1000);
  EXPECT_EQ(guide.ShowModal(), wxID_OK);
  press.Stop();
  EXPECT_FALSE(watchdog.Fired());
}

TEST(AssertTraceTest, AFailedToolkitCheckIsLoggedAndTheProgramGoesOn) {
  Folivex::Test::TempProgramFolder folder;
  const wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
  InstallAssertTrace();
  // A text the toolkit cannot convert, as in the editor's refresh.
  wxString text;
  text.append(1, wxUniChar(0xD83Du));
  wxFAIL_MSG(wxString("no character: ") + text);
  wxSetAssertHandler(previous);
  const std::string log = TraceLogTest::CurrentLogText();
  EXPECT_NE(log.find("wxAssert:"), std::string::npos) << log;
  EXPECT_NE(log.find("no character: \xEF\xBF\xBD"), std::string::npos) << log;
  EXPECT_NE(log.find("Level=Unexpected"), std::string::npos) << log;
}

TEST(AssertTraceTest, TheToolkitsWarningsGoToTheTraceLogNotToABox) {
  Folivex::Test::TempProgramFolder folder;
  wxLog* const previous = wxLog::GetActiveTarget();
  wxLog::SetActiveTarget(nullptr);
  InstallToolkitLogTrace();
  wxLogWarning("Error running JavaScript: TypeError: 页面脚本");
  delete wxLog::SetActiveTarget(previous);
  const std::string log = TraceLogTest::CurrentLogText();
  EXPECT_NE(log.find("Error running JavaScript: TypeError: 页面脚本"), std::string::npos) << log;
  EXPECT_NE(log.find("Level=Warning"), std::string::npos) << log;
}

}  // namespace
