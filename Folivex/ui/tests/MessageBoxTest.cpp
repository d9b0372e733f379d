// The program's message box, shown for real and answered the way a user
// would: a click on a button, the check box, Escape, the close command.
#include "Folivex/ui/MessageBox.h"

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "Folivex/ui/EventPump.h"
#include "Folivex/ui/ExceptionBox.h"
#include "SRC/CatchSite.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalWatchdog.h"

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;

namespace {

// Sends the button event straight to the control's handlers, with no mouse or timing involved. If
// the button is missing, ASSERT_NE leaves only this function, and the caller runs on.
void Click(wxDialog& box, int id) {
  wxWindow* button = box.FindWindow(id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// wxEVT_CHAR_HOOK is the event a dialog sees before its focused control gets the key, so sending
// it to the box itself stands for Escape pressed anywhere in it.
void PressEscape(wxDialog& box) {
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = WXK_ESCAPE;
  key.SetEventObject(&box);
  box.ProcessWindowEvent(key);
}

std::string Label(wxDialog& box, int id) { return box.FindWindow(id)->GetLabel().utf8_string(); }

class MessageBoxTest : public testing::Test {
 protected:
  // The remembered answer lasts beyond one box, so without this a later test using the same name
  // would get it back without a box opening.
  void TearDown() override { ClearSessionAnswer("_AppealAsk1_"); }
  ModalWatchdog watchdog_;
};

TEST_F(MessageBoxTest, QuestionAnsweredByAClick) {
  std::string caption;
  // ShowMessageBox blocks until the box is answered, so the simulated user must be in place before
  // the call. It runs while the box is up, and its click is what lets the call return.
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    caption = box.GetTitle().utf8_string();
    EXPECT_EQ(Label(box, IDYES), "是(&Y)");
    EXPECT_EQ(Label(box, IDNO), "否(&N)");
    EXPECT_NE(box.FindWindow(CMessageBox::kIconId), nullptr);
    EXPECT_EQ(box.FindWindow(CMessageBox::kCheckBoxId), nullptr);
    // The button row starts 10 pixels below the icon or the text.
    const wxRect text = box.FindWindow(CMessageBox::kTextId)->GetRect();
    const wxRect icon = box.FindWindow(CMessageBox::kIconId)->GetRect();
    // GetBottom gives the last row inside the rectangle, hence the 1 added before the 10 pixel
    // gap.
    EXPECT_EQ(box.FindWindow(IDYES)->GetPosition().y, std::max(text.GetBottom(), icon.GetBottom()) + 1 + 10);
    Click(box, IDNO);
  });
  const int answer = ShowMessageBox("", "要删除选中的题录吗？", "", nullptr, kCaptionQuestion,
                                    MB_YESNO | MB_ICONQUESTION | MB_NOSOUND);
  EXPECT_FALSE(watchdog_.Fired());
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(caption, "询问");
}

// Before the main window shows, the owner can be a hidden window at the
// screen's corner; the box then stands in the middle of the screen.
TEST_F(MessageBoxTest, AHiddenOwnerLeavesTheBoxCentredOnTheScreen) {
  auto* hidden = new wxFrame(nullptr, wxID_ANY, "hidden", wxPoint(0, 0), wxSize(200, 200));
  wxRect shown;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    shown = box.GetScreenRect();
    Click(box, IDOK);
  });
  ShowMessageBox("", "RSS数据库文件已损坏或被转移，将自动新建空白RSS数据库文件", "", hidden, "消息", MB_OK);
  hidden->Destroy();
  const wxRect screen = wxDisplay(0u).GetGeometry();
  const wxPoint centre(shown.x + shown.width / 2, shown.y + shown.height / 2);
  EXPECT_LE(std::abs(centre.x - screen.width / 2), 20) << shown.x << "," << shown.y;
  EXPECT_LE(std::abs(centre.y - screen.height / 2), 60) << shown.x << "," << shown.y;
}

TEST_F(MessageBoxTest, TickedAnswerIsRememberedUntilCleared) {
  constexpr std::uint32_t flags = 0x1000024 | MB_NOSOUND;
  int boxes = 0;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    ++boxes;
    // The user says Yes with the tick the first time and No afterwards, so the answers tell
    // whether a call opened a box. The second call returns 0x1000006 without one, and after
    // clearing, the third brings IDNO.
    if (boxes == 1) {
      auto* check = static_cast<wxCheckBox*>(box.FindWindow(CMessageBox::kCheckBoxId));
      ASSERT_NE(check, nullptr);
      EXPECT_EQ(check->GetLabel().utf8_string(), "不要再询问我");
      EXPECT_FALSE(check->GetValue());
      check->SetValue(true);
      Click(box, IDYES);
    } else {
      Click(box, IDNO);
    }
  });
  EXPECT_EQ(ShowMessageBox("_AppealAsk1_", "全文求助？", "", nullptr, kCaptionQuestion, flags), 0x1000006);
  EXPECT_EQ(ShowMessageBox("_AppealAsk1_", "全文求助？", "", nullptr, kCaptionQuestion, flags), 0x1000006);
  EXPECT_EQ(boxes, 1);
  ClearSessionAnswer("_AppealAsk1_");
  EXPECT_EQ(ShowMessageBox("_AppealAsk1_", "全文求助？", "", nullptr, kCaptionQuestion, flags), IDNO);
  EXPECT_EQ(boxes, 2);
  EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(MessageBoxTest, EscapeAndCloseFollowTheButtonSet) {
  struct Case {
    const char* label;
    std::uint32_t set;
    int answer;  // 0: the box stays and Yes answers it
  };
  const Case cases[] = {{"Ok", MB_OK, IDOK}, {"OkCancel", MB_OKCANCEL, IDCANCEL}, {"YesNo", MB_YESNO, 0}};
  for (const Case& c : cases) {
    OnModal<CMessageBox> user([&](CMessageBox& box) {
      // The close button in the title bar is there just when Escape has an answer.
      EXPECT_EQ(box.HasFlag(wxCLOSE_BOX), c.answer != 0) << c.label;
      PressEscape(box);
      // Escape has ended these boxes. For Yes/No it must not, so the box is still modal here,
      // refuses the close command as well, and needs the click on Yes for ShowMessageBox to
      // return.
      if (c.answer != 0) return;
      box.Close();
      EXPECT_TRUE(box.IsModal()) << c.label << ": Escape or close ended a box that must be answered";
      Click(box, IDYES);
    });
    const int answer = ShowMessageBox("", "消息正文", "", nullptr, kCaptionMessage, c.set | MB_NOSOUND);
    EXPECT_EQ(answer, c.answer != 0 ? c.answer : IDYES) << c.label;
  }
  EXPECT_FALSE(watchdog_.Fired());
}

// A button's access key answers the box without Alt, as in a box of the
// desktop: the duplicates' question "要删除…吗？" took only Alt+N for 否(N).
TEST_F(MessageBoxTest, AccessKeysAnswerWithoutAlt) {
  struct Case {
    const char* label;
    std::uint32_t set;
    char key;
    int modifiers;
    int answer;  // 0: the key leaves the box open and Yes answers it
  };
  const Case cases[] = {
      {"n to yes/no", MB_YESNO, 'n', wxMOD_NONE, IDNO},
      {"N with shift", MB_YESNO, 'N', wxMOD_SHIFT, IDNO},
      {"y", MB_YESNO, 'y', wxMOD_NONE, IDYES},
      {"c to ok/cancel", MB_OKCANCEL, 'c', wxMOD_NONE, IDCANCEL},
      {"r to retry/cancel", MB_RETRYCANCEL, 'r', wxMOD_NONE, IDRETRY},
      {"a key no button has", MB_YESNO, 'x', wxMOD_NONE, 0},
      {"ctrl+n is no access key", MB_YESNO, 'n', wxMOD_CONTROL, 0},
  };
  for (const Case& c : cases) {
    OnModal<CMessageBox> user([&](CMessageBox& box) {
      wxKeyEvent key(wxEVT_CHAR_HOOK);
      // Key events carry letters as upper-case codes whatever Shift does, so 'n' becomes 'N' here
      // and the modifier fields alone tell the two rows apart.
      key.m_keyCode = c.key >= 'a' && c.key <= 'z' ? c.key - 'a' + 'A' : c.key;
      key.m_shiftDown = (c.modifiers & wxMOD_SHIFT) != 0;
      key.m_controlDown = (c.modifiers & wxMOD_CONTROL) != 0;
      // The event names the Yes button as its source when there is one, as if that button had the
      // focus, but is handed to the box.
      key.SetEventObject(box.FindWindow(IDYES) ? box.FindWindow(IDYES) : &box);
      box.ProcessWindowEvent(key);
      if (c.answer != 0) return;
      EXPECT_TRUE(box.IsModal()) << c.label << ": a key that is no button's answered the box";
      Click(box, IDYES);
    });
    const int answer = ShowMessageBox("", "要删除选中的重复题录吗？", "", nullptr, kCaptionNotice,
                                      c.set | MB_ICONQUESTION | MB_NOSOUND);
    EXPECT_EQ(answer, c.answer != 0 ? c.answer : IDYES) << c.label;
  }
  EXPECT_FALSE(watchdog_.Fired());
}

// Runs `check` on each modal dialog as it comes up, before it shows and
// before any time has passed.
class AtShowing : public wxModalDialogHook {
 public:
  // Register comes last, once check_ is set, because from then on a dialog going modal calls
  // Enter.
  explicit AtShowing(std::function<void(wxDialog&)> check) : check_(std::move(check)) { Register(); }
  ~AtShowing() override { Unregister(); }

 protected:
  int Enter(wxDialog* dialog) override {
    check_(*dialog);
    // wxID_NONE lets the dialog go on to show; any other value would be taken as its answer and
    // the dialog would not open.
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  std::function<void(wxDialog&)> check_;
};

// A question whose yes is a deed names it on its button, and that button
// takes nothing (a click, its access key) until it has been up a moment.
TEST_F(MessageBoxTest, ARenamedButtonAnswersOnlyOnceItsHoldIsOver) {
  bool heldAtFirst = false;
  AtShowing first([&](wxDialog& box) {
    heldAtFirst = !box.FindWindow(IDOK)->IsEnabled();
    // ProcessEvent does not ask whether the window is enabled, so this click reaches the handlers
    // though the button is disabled. The key I, from the label's &I, is the second way in. Neither
    // may answer the box.
    Click(box, IDOK);
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'I';
    key.SetEventObject(&box);
    box.ProcessWindowEvent(key);
  });
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    EXPECT_EQ(Label(box, IDOK), "导入(&I)");
    EXPECT_EQ(Label(box, IDCANCEL), "取消(&C)");
    EXPECT_EQ(box.GetDefaultItem(), box.FindWindow(IDCANCEL));
    // The click that is meant to count has to wait until the button is enabled; sent sooner it
    // would be ignored like the first.
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return box.FindWindow(IDOK)->IsEnabled(); }, "the hold's end"));
    Click(box, IDOK);
  });
  CMessageBox box(nullptr, "将本页选中的2条题录导入到“肺癌”？", kCaptionQuestion,
                  MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_NOSOUND);
  box.SetButtonText(IDOK, "导入(&I)");
  // The hold must be set before DoModal, since AtShowing looks at the button as the dialog comes
  // up.
  box.HoldButton(IDOK, 300);
  EXPECT_EQ(box.DoModal(), IDOK);
  EXPECT_TRUE(heldAtFirst);
  EXPECT_EQ(user.Count(), 1) << "the held button's click or key answered the box at once";
  EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(MessageBoxTest, DetailsUnfoldAndFold) {
  wxSize folded, unfolded, refolded;
  bool fieldShown = false;
  std::string details;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    folded = box.GetClientSize();
    // The same button unfolds and folds, so the first click opens the details and the second must
    // bring back exactly the size measured before.
    Click(box, IDDETAILS);
    unfolded = box.GetClientSize();
    auto* field = static_cast<wxTextCtrl*>(box.FindWindow(CMessageBox::kDetailsFieldId));
    fieldShown = field->IsShown();
    details = field->GetValue().utf8_string();
    Click(box, IDDETAILS);
    refolded = box.GetClientSize();
    EXPECT_FALSE(field->IsShown());
    Click(box, IDOK);
  });
  EXPECT_EQ(ShowMessageBox("", "导入失败。", "第1行：缺少标题\n第2行：年份无效", nullptr, kCaptionError,
                           MB_OK | MB_ICONERROR | MB_NOSOUND),
            IDOK);
  EXPECT_GE(folded.x, kMinWidthWithDetails);
  EXPECT_EQ(unfolded.y - folded.y, kDetailsExtraHeight);
  EXPECT_GE(unfolded.x, kDetailsMinWidth);
  EXPECT_TRUE(fieldShown);
  EXPECT_EQ(details, "第1行：缺少标题\n第2行：年份无效");
  EXPECT_EQ(refolded, folded);
  EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(MessageBoxTest, LongChineseTextWrapsWithinTheLimit) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "文";
  int textWidth = 0, lines = 0;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    auto* label = static_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId));
    textWidth = label->GetSize().x;
    // Wrapping puts line feeds in the label, so the line count is their number plus one.
    lines = static_cast<int>(label->GetLabel().Freq('\n')) + 1;
    Click(box, IDOK);
  });
  ShowMessageBox("", text, "", nullptr, kCaptionNotice, MB_OK | MB_NOSOUND);
  // The icon width is 0, as the flags ask for no icon; an icon would leave less room for the text.
  const int limit = MessageWidthLimit(wxSystemSettings::GetMetric(wxSYS_SCREEN_X), 0);
  EXPECT_GT(lines, 1);
  // The text rectangle is 12 pixels wider than the text it measured.
  EXPECT_LE(textWidth, limit + 12);
  EXPECT_FALSE(watchdog_.Fired());
}

class ExceptionBoxTest : public testing::Test {
 protected:
  // Installed for each test and taken out in TearDown, so that tests outside this fixture do not
  // run with it.
  void SetUp() override { ASSERT_TRUE(InstallTraceExceptionHandler()); }
  void TearDown() override { SetTraceExceptionHandler(nullptr); }
  ModalWatchdog watchdog_;
};

TEST_F(ExceptionBoxTest, OpensOverTheOwnerInTheUsersWords) {
  auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
  owner->Show();
  std::string caption, text;
  wxWindow* parent = nullptr;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    caption = box.GetTitle().utf8_string();
    text = box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string();
    parent = box.GetParent();
    Click(box, IDOK);
  });
  TraceExceptionHandler("Exception[0x80004005]:磁盘已满", owner);
  EXPECT_EQ(caption, "错误");
  EXPECT_EQ(text, "磁盘已满") << "the code stays in the log";
  EXPECT_EQ(parent, owner);
  owner->Destroy();
  EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(ExceptionBoxTest, WorkerFailureShowsTheApplicationsBoxLater) {
  wxTheApp->SetAppDisplayName(wxString::FromUTF8("医学Folivex"));
  std::string caption;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    caption = box.GetTitle().utf8_string();
    Click(box, IDOK);
  });
  // With no owner and off the main thread, the handler must not open the box itself. The join
  // shows that it returned without waiting for an answer, and the count is still 0, so the box
  // comes up only when the main thread handles events.
  std::thread worker([] { TraceExceptionHandler("Exception:timeout", nullptr); });
  worker.join();
  EXPECT_EQ(user.Count(), 0);
  // The condition includes the watchdog, so the loop also ends once that has fired.
  DispatchEventsUntil([&] { return user.Count() > 0 || watchdog_.Fired(); }, std::nullopt);
  EXPECT_EQ(caption, "医学Folivex");
  EXPECT_FALSE(watchdog_.Fired());
}

// The prefix goes only when it is whole: "Exception:" or "Exception[code]:". "Exception[0x8000"
// has no closing bracket and stays as it is. What is left is put into the user's language where a
// wording exists, as for a missing table, and an empty rest becomes the unknown-error text.
TEST(ExceptionBoxText, ShowsTheProblemWithoutTheLogsPrefix) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Exception:timeout", "timeout"},
      {"Exception[0x80004005]:no such table: x", "没有“x”这个表"},
      {"Exception[0x80004005]:", "发生了未知错误"},
      {"Exception:", "发生了未知错误"},
      {"打开文件失败", "打开文件失败"},
      {"Exception[0x8000", "Exception[0x8000"},
      {"Exceptions happen", "Exceptions happen"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExceptionBoxText(c.text), c.shown) << c.text;
}

// A failure that escapes an event handler reaches the main loop's catch:
// the program's own kinds are shown and the program goes on, anything else
// ends the loop without a box.
TEST_F(ExceptionBoxTest, MainLoopGoesOnAfterTheProgramsOwnFailures) {
  const struct {
    const char* label;
    std::function<void()> raise;
    bool goesOn;
    const char* shown;
  } cases[] = {
      {"engine error", [] { throw CComError(E_FAIL, "database is locked"); }, true,
       "数据库正被其他操作使用，请稍后再试"},
      {"standard exception", [] { throw std::runtime_error("bad record"); }, true, "bad record"},
      {"no standard type", [] { throw 42; }, false, nullptr},
  };
  for (const auto& c : cases) {
    std::string text;
    // Made anew for each case, so Count starts at 0 and the last case can show that no box opened.
    OnModal<CMessageBox> user([&](CMessageBox& box) {
      text = box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string();
      Click(box, IDOK);
    });
    // Starts as the opposite of the expected value, so the check passes only if the catch block
    // ran and set it.
    bool goesOn = !c.goesOn;
    try {
      c.raise();
    } catch (...) {
      // Has to be called inside the catch block, where the exception is still the current one; it
      // is not passed as an argument.
      goesOn = ReportExceptionInMainLoop();
    }
    EXPECT_EQ(goesOn, c.goesOn) << c.label;
    if (c.shown) {
      EXPECT_NE(text.find(c.shown), std::string::npos) << c.label << ": " << text;
    } else {
      EXPECT_EQ(user.Count(), 0) << c.label;
    }
  }
  EXPECT_FALSE(watchdog_.Fired());
}

}  // namespace
