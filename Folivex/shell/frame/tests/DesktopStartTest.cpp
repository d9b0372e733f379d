// What a user sees of the program on a desktop with a window manager: the
// windows a start puts on the screen, the toolkit's own message boxes in
// Chinese whatever the desktop's language (this program runs with LANG set
// to C.UTF-8), and a failed toolkit check written to the trace log instead
// of a debug box.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/ui/AssertTrace.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/MapRecorder.h"
#include "tests/support/WindowManager.h"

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

// GTK's own helper windows (drag and drop, input methods) are mapped off
// the screen at 1x1 or less; a user never sees them.
bool IsOffScreenHelper(const MappedWindow& w) {
  return w.overrideRedirect && (w.width <= 1 || w.height <= 1 || w.x + w.width <= 0 || w.y + w.height <= 0);
}

TEST_F(DesktopStartTest, AStartMapsOnlyTheSplashTheMainWindowAndItsOwnWindows) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  // The installation's pictures: the start shows its splash.
  folder_.CopyFromBuild("Face");
  MapRecorder recorder;
  ASSERT_TRUE(recorder.IsListening());
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame);
  Settle();
  SaveScreenshot(frame, "desktop-start.png");
  const unsigned long main = WindowManager::XWindowOf(frame);
  const std::vector<MappedWindow> mapped = recorder.Mapped();

  bool sawMain = false;
  bool sawSplash = false;
  std::vector<MappedWindow> strays;
  for (const MappedWindow& w : mapped) {
    if (IsOffScreenHelper(w)) continue;
    if (w.id == main) {
      sawMain = true;
    } else if (w.name == CMainFrame::kTitle && !w.overrideRedirect) {
      sawSplash = true;  // the splash carries the window title
    } else if (w.transientFor != main || w.name.empty() && w.type != "DIALOG" && w.type != "UTILITY") {
      // Anything else must belong to the main window (a notice, a tip).
      strays.push_back(w);
    }
  }
  EXPECT_TRUE(sawMain) << Describe(mapped);
  EXPECT_TRUE(sawSplash) << Describe(mapped);
  EXPECT_TRUE(strays.empty()) << "mapped during the start:" << Describe(strays) << "\nall:" << Describe(mapped);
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

}  // namespace
