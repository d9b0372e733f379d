// The boxes of the start choice and the application's commands: the question
// before a new database is made, the missing-file notice, the about box and
// the help command without its help file.
#include "Folivex/shell/database/AboutDlg.h"
#include "Folivex/shell/database/AppCommands.h"
#include "Folivex/shell/database/StartChoiceDialogs.h"
#include "Folivex/ui/tests/OpenDatabaseGuiHelpers.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace OpenDatabaseTest;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;

class StartChoiceDialogsTest : public testing::Test {
protected:
    Folivex::Test::TempProgramFolder folder_;
    ModalWatchdog watchdog_;
    MessageBoxes boxes_;
};

TEST_F(StartChoiceDialogsTest, QuestionAndNoticeSpeakTheProgramsWords)
{
    CStartChoiceDialogs dialogs;
    boxes_.answers = {IDYES, IDNO};
    EXPECT_TRUE(dialogs.AskCreateNewDatabase());
    EXPECT_FALSE(dialogs.AskCreateNewDatabase());
    dialogs.ShowWarning("找不到数据库文件 '/d/lab.fvd'", "提示");

    ASSERT_EQ(boxes_.shown.size(), 3u);
    EXPECT_EQ(boxes_.shown[0].text, "无法打开历史数据库，是否新建一个新的数据库？");
    EXPECT_EQ(boxes_.shown[0].caption, "询问");
    EXPECT_EQ(boxes_.shown[2].text, "找不到数据库文件 '/d/lab.fvd'");
    EXPECT_EQ(boxes_.shown[2].caption, "提示");
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(StartChoiceDialogsTest, AboutBoxShowsTheProgramsVersion)
{
    std::string version;
    std::string title;
    int width = 0;
    int titleWidth = 0;
    OnModal<CAboutDlg> user([&](CAboutDlg& dialog) {
        title = dialog.GetTitle().utf8_string();
        version = TextOf(dialog, CAboutDlg::kVersionId);
        width = dialog.GetClientSize().x;
        dialog.GetTextExtent(dialog.GetTitle(), &titleWidth, nullptr);
        Click(dialog, wxID_OK);
    });
    OnAppAbout();
    EXPECT_EQ(title, "关于 医学Folivex");
    EXPECT_EQ(version.rfind("4.0", 0), 0u) << version;
    // Room for the whole title beside the window manager's buttons.
    EXPECT_GE(width, titleWidth + 120);
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(StartChoiceDialogsTest, HelpWithoutItsFileSaysSo)
{
    OnHelp();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "找不到帮助文件“" + (folder_.Path() / "Folivex.chm").string() + "”。");
    EXPECT_EQ(boxes_.shown[0].caption, "提示");
    EXPECT_FALSE(watchdog_.Fired());
}

} // namespace
