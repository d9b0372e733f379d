/*
 * Checks the message box's decisions without opening a window: which buttons, default, Escape
 * answer, check box and icon a flag word yields, which answers are remembered, where things are
 * placed and how text is wrapped. PlanMessageBox turns flags into a plan, and EscapeAnswer,
 * ButtonAnswer and LayOutMessageBox work from that plan. Remembered answers live outside the plan
 * under a name, so the tests that store one clear it afterwards.
 */
#include "Folivex/ui/MessageBoxLogic.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<int> Ids(const MsgBoxPlan& plan) {
  std::vector<int> ids;
  for (const MsgBoxButton& button : plan.buttons) ids.push_back(button.id);
  return ids;
}

// One row of the table: flags and details go in, the rest is what must come out. An empty escape
// means Escape has no answer to give, and CanClose must then be false.
struct PlanCase {
  const char* label;
  std::uint32_t flags;
  bool details;
  std::vector<int> buttons;
  std::size_t defaultButton;
  std::optional<int> escape;
};

class MessageBoxPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(MessageBoxPlanTest, ButtonsDefaultAndEscape) {
  const PlanCase& c = GetParam();
  const MsgBoxPlan plan = PlanMessageBox(c.flags, c.details);
  EXPECT_EQ(Ids(plan), c.buttons);
  EXPECT_EQ(plan.defaultButton, c.defaultButton);
  EXPECT_EQ(EscapeAnswer(plan), c.escape);
  EXPECT_EQ(plan.CanClose(), c.escape.has_value());
}

// Escape gives Cancel where the set has one, and OK for a plain OK box. The to-all flags add a
// button only beside its Yes or No, so MB_OKCANCEL with MB_YESTOALL stays at two buttons.
// MB_DEFBUTTON3 asks for index 2: with two buttons that is out of range and falls back to 0, but
// with the details button appended it exists and is taken.
INSTANTIATE_TEST_SUITE_P(
    Sets, MessageBoxPlanTest,
    testing::Values(
        PlanCase{"Ok", MB_OK, false, {IDOK}, 0, IDOK},
        PlanCase{"OkCancel", MB_OKCANCEL, false, {IDOK, IDCANCEL}, 0, IDCANCEL},
        PlanCase{"AbortRetryIgnore", MB_ABORTRETRYIGNORE, false, {IDABORT, IDRETRY, IDIGNORE}, 0, std::nullopt},
        PlanCase{"YesNoCancelToAll", MB_YESNOCANCEL | MB_YESTOALL | MB_NOTOALL, false,
                 {IDYES, IDYESTOALL, IDNO, IDNOTOALL, IDCANCEL}, 0, IDCANCEL},
        PlanCase{"YesNoMustBeAnswered", MB_YESNO, false, {IDYES, IDNO}, 0, std::nullopt},
        PlanCase{"YesNoNoToAllOnly", MB_YESNO | MB_NOTOALL, false, {IDYES, IDNO, IDNOTOALL}, 0, std::nullopt},
        PlanCase{"RetryCancel", MB_RETRYCANCEL, false, {IDRETRY, IDCANCEL}, 0, IDCANCEL},
        PlanCase{"CancelTryContinue", MB_CANCELTRYCONTINUE, false, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, 0, IDCANCEL},
        PlanCase{"ContinueAbort", MB_CONTINUEABORT, false, {IDCONTINUE, IDABORT}, 0, std::nullopt},
        PlanCase{"SkipSkipAllCancel", MB_SKIPSKIPALLCANCEL, false, {IDSKIP, IDSKIPALL, IDCANCEL}, 0, IDCANCEL},
        PlanCase{"IgnoreIgnoreAllCancel", MB_IGNOREIGNOREALLCANCEL, false, {IDIGNORE, IDIGNOREALL, IDCANCEL}, 0,
                 IDCANCEL},
        // A set number the box does not know shows OK, but Escape does not answer it.
        PlanCase{"UnknownSet", 0xA, false, {IDOK}, 0, std::nullopt},
        PlanCase{"ToAllOnlyWithYesNo", MB_OKCANCEL | MB_YESTOALL, false, {IDOK, IDCANCEL}, 0, IDCANCEL},
        PlanCase{"DetailsLast", MB_YESNO, true, {IDYES, IDNO, IDDETAILS}, 0, std::nullopt},
        PlanCase{"SecondDefault", MB_YESNO | MB_DEFBUTTON2, false, {IDYES, IDNO}, 1, std::nullopt},
        PlanCase{"ThirdDefaultOfTwoIsFirst", MB_YESNO | MB_DEFBUTTON3, false, {IDYES, IDNO}, 0, std::nullopt},
        PlanCase{"ThirdDefaultCountsDetails", MB_YESNO | MB_DEFBUTTON3, true, {IDYES, IDNO, IDDETAILS}, 2,
                 std::nullopt}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.label); });

TEST(MessageBoxPlan, CheckBoxWordingAndIcon) {
  struct Case {
    std::uint32_t flags;
    std::uint32_t kind;
    const char* text;
    MsgBoxIcon icon;
  };
  // The check box bits are tried in the order ask, tell, show. 0x50 is none of the four named icon
  // values, yet gives the warning icon.
  const Case cases[] = {
      {MB_DONT_ASK_AGAIN | MB_ICONQUESTION, MB_DONT_ASK_AGAIN, "不要再询问我", MsgBoxIcon::Question},
      {MB_DONT_TELL_AGAIN | MB_ICONINFORMATION, MB_DONT_TELL_AGAIN, "不要再告诉我", MsgBoxIcon::Information},
      {MB_DONT_SHOW_AGAIN | MB_ICONERROR, MB_DONT_SHOW_AGAIN, "不要再显示", MsgBoxIcon::Error},
      // The first bit present wins.
      {MB_DONT_TELL_AGAIN | MB_DONT_SHOW_AGAIN | MB_ICONWARNING, MB_DONT_TELL_AGAIN, "不要再告诉我",
       MsgBoxIcon::Warning},
      {MB_DONT_ASK_AGAIN | MB_DONT_TELL_AGAIN | 0x50, MB_DONT_ASK_AGAIN, "不要再询问我", MsgBoxIcon::Warning},
  };
  for (const Case& c : cases) {
    const MsgBoxPlan plan = PlanMessageBox(c.flags, false);
    EXPECT_EQ(plan.checkBoxKind, c.kind) << std::hex << c.flags;
    EXPECT_STREQ(plan.checkBoxText, c.text);
    EXPECT_EQ(plan.icon, c.icon);
  }
  const MsgBoxPlan plain = PlanMessageBox(MB_OK, false);
  EXPECT_EQ(plain.checkBoxKind, 0u);
  EXPECT_EQ(plain.icon, MsgBoxIcon::None);
}

class RememberedAnswerTest : public testing::Test {
 protected:
  // Remembered answers outlive a test, so both names used here are cleared; a leftover would
  // answer a later lookup.
  void TearDown() override {
    ClearSessionAnswer("_AppealAsk1_");
    ClearSessionAnswer("ChannelExist");
  }
};

TEST_F(RememberedAnswerTest, TickedYesIsAnsweredUntilCleared) {
  constexpr std::uint32_t flags = 0x1000024;  // Yes/No, question, "不要再询问我"
  const MsgBoxPlan plan = PlanMessageBox(flags, false);
  EXPECT_FALSE(GetRememberedAnswer("_AppealAsk1_", flags));

  // The tick adds the check box bit of the flags to the button's number: IDYES is 6, and 6 with
  // 0x1000000 gives 0x1000006.
  const int answer = ButtonAnswer(plan, IDYES, true);
  EXPECT_EQ(answer, 0x1000006);
  RememberAnswer("_AppealAsk1_", answer);
  EXPECT_EQ(GetRememberedAnswer("_AppealAsk1_", flags), 0x1000006);
  // Another wording of the check box finds the same answer.
  EXPECT_EQ(GetRememberedAnswer("_AppealAsk1_", 0x4000020), 0x1000006);
  // Without a check box in the new call's flags the box is shown.
  EXPECT_FALSE(GetRememberedAnswer("_AppealAsk1_", 0x24));

  ClearSessionAnswer("_AppealAsk1_");
  EXPECT_FALSE(GetRememberedAnswer("_AppealAsk1_", flags));
}

TEST_F(RememberedAnswerTest, OnlyAnswersWithACheckBoxBitCount) {
  // Without the tick the answer is the bare IDOK, and storing it has no effect on the lookup, even
  // though the flags passed there do carry a check box bit.
  EXPECT_EQ(ButtonAnswer(PlanMessageBox(0x2000040, false), IDOK, false), IDOK);
  RememberAnswer("ChannelExist", IDOK);
  EXPECT_FALSE(GetRememberedAnswer("ChannelExist", 0x2000040));
  RememberAnswer("", 0x2000001);
  EXPECT_FALSE(GetRememberedAnswer("", 0x2000040));
}

TEST(MessageBoxLayout, TextButtonsAndCheckBox) {
  EXPECT_EQ(MessageWidthLimit(1024, 0), 592);
  EXPECT_EQ(MessageWidthLimit(1024, 32), 544);

  MsgBoxMetrics metrics;
  metrics.textWidth = 300;
  metrics.textHeight = 40;
  const MsgBoxPlan yesNo = PlanMessageBox(MB_YESNO, false);
  const MsgBoxLayout plain = LayOutMessageBox(yesNo, metrics);
  EXPECT_EQ(plain.text.left, 16);
  EXPECT_EQ(plain.text.bottom, 61);
  EXPECT_EQ(plain.width, 328);
  ASSERT_EQ(plain.buttons.size(), 2u);
  EXPECT_EQ(plain.buttons[0].top, 71);  // 10 below the text
  // Two buttons with their gap take 162 pixels, so the first starts at 83 and the second, 84
  // further on, at 167.
  EXPECT_EQ(plain.buttons[0].left, (328 - 162) / 2);
  EXPECT_EQ(plain.buttons[1].left - plain.buttons[0].left, 84);
  EXPECT_EQ(plain.height, 71 + 23 + 12);

  // An icon taller than a one-line text: the row starts 10 below the icon.
  metrics.textHeight = 15;
  // With an icon 48 wide the text moves right by 56, the icon and 8 pixels more. The icon ends at
  // 58, below the one-line text, so it sets the button row: 58 + 10 = 68.
  metrics.iconWidth = metrics.iconHeight = 48;
  const MsgBoxLayout withIcon = LayOutMessageBox(yesNo, metrics);
  EXPECT_EQ(withIcon.text.left, 16 + 56);
  EXPECT_EQ(withIcon.icon.bottom, 58);
  EXPECT_EQ(withIcon.buttons[0].top, 68);
  EXPECT_EQ(withIcon.width, withIcon.text.right + 8);

  MsgBoxMetrics small;
  small.textWidth = 40;
  small.textHeight = 15;
  small.hasDetails = true;
  small.checkBoxTextWidth = 90;
  const MsgBoxLayout details = LayOutMessageBox(PlanMessageBox(MB_OK | MB_DONT_SHOW_AGAIN, true), small);
  EXPECT_EQ(details.width, kMinWidthWithDetails);
  EXPECT_EQ(details.checkBox.top, details.buttons[0].top + 35);
  EXPECT_EQ(details.checkBox.Width(), 120);
  EXPECT_EQ(details.height, details.checkBox.top + 24);
}

TEST(MessageBoxWrap, BreaksAtBlanksOrBetweenCharacters) {
  // Ten pixels a character.
  auto measure = [](std::string_view text) {
    int characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the others counts characters,
    // not bytes: "一" is three bytes but measures 10.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters * 10;
  };
  struct Case {
    const char* label;
    const char* text;
    int limit;
    const char* wrapped;
  };
  // A break at a blank drops the blank. In LongWordAfterBlank, "ab" ends its line there, and
  // "cdefgh" at 60 pixels is then cut after four characters to fit 40. A character wider than the
  // limit still gets a line of its own, so wrapping moves on with each line.
  const Case cases[] = {
      {"Blanks", "abc def ghi", 50, "abc\ndef\nghi"},
      {"Chinese", "一二三四五六七", 30, "一二三\n四五六\n七"},
      {"KeepsBreaks", "一\r\n二三", 100, "一\n二三"},
      {"LongWordAfterBlank", "ab cdefgh", 40, "ab\ncdef\ngh"},
      {"WiderThanLimit", "ab", 5, "a\nb"},
      {"Fits", "短句", 100, "短句"},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapMessageText(c.text, c.limit, measure), c.wrapped) << c.label;
}

}  // namespace
