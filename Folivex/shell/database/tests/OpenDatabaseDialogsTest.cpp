// The password and upgrade dialogs of opening a database, driven as a user
// would, on their own and through CSysManager::OpenDatabase.
#include "Folivex/core/SysManager.h"
#include "Folivex/shell/database/AboutDlg.h"
#include "Folivex/shell/database/NewDataBaseDlg.h"
#include "Folivex/shell/database/OpenDatabasePrompts.h"
#include "Folivex/shell/database/UpdateDBDlg.h"
#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"
#include "Folivex/ui/CheckDBPasswordDlg.h"
#include "Folivex/ui/ModifyDBPasswordDlg.h"
#include "Folivex/ui/SetDBPasswordDlg.h"
#include "Folivex/ui/tests/OpenDatabaseGuiHelpers.h"

#include "FolIO/IUserTable.h"
#include "Platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include <wx/button.h>
#include <sqlite3.h>
#include <fstream>

namespace {

using namespace OpenDatabaseTest;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
namespace fs = std::filesystem;

constexpr const char* kRetry = "密码不正确，请重新输入。";
constexpr const char* kGiveUp = "密码不正确，打开数据库失败！";

class PasswordDialogTest : public testing::Test {
protected:
    // Runs the dialog, typing each password in turn and pressing OK.
    int Run(const std::vector<std::string>& typed)
    {
        OnModal<CCheckDBPasswordDlg> user([&](CCheckDBPasswordDlg& dialog) {
            EXPECT_EQ(dialog.GetTitle().utf8_string(), "密码");
            for (const std::string& password : typed) {
                Type(dialog, CCheckDBPasswordDlg::kPasswordId, password);
                Click(dialog, wxID_OK);
                if (!dialog.IsModal())
                    return;
                // After a wrong password the user types over the old one.
                EXPECT_TRUE(FocusedWithTextSelected(dialog, CCheckDBPasswordDlg::kPasswordId)) << password;
            }
            Click(dialog, wxID_CANCEL);
        });
        CCheckDBPasswordDlg dialog([&](const std::string& password) {
            tried.push_back(password);
            if (password == "failing")
                return PasswordTry::kFailed;
            return password == "秘密Ab" ? PasswordTry::kRight : PasswordTry::kWrong;
        }, nullptr);
        return dialog.ShowModal();
    }

    ModalWatchdog watchdog_;
    MessageBoxes boxes_;
    std::vector<std::string> tried;
};

TEST_F(PasswordDialogTest, ThreeWrongPasswordsEndIt)
{
    EXPECT_EQ(Run({"a", "秘密ab", "", "秘密Ab"}), wxID_CANCEL);
    EXPECT_EQ(tried, (std::vector<std::string>{"a", "秘密ab", ""}));
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{kRetry, kRetry, kGiveUp}));
    for (const auto& box : boxes_.shown)
        EXPECT_EQ(box.caption, "提示");
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(PasswordDialogTest, RightPasswordAtTheThirdTryOpens)
{
    EXPECT_EQ(Run({"a", "b", "秘密Ab"}), wxID_OK);
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{kRetry, kRetry}));
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(PasswordDialogTest, CancelOrAFailingEngineEndsWithoutAWord)
{
    EXPECT_EQ(Run({}), wxID_CANCEL);
    EXPECT_EQ(Run({"failing"}), wxID_CANCEL);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_FALSE(watchdog_.Fired());
}

// The upgrade dialog with a folder browser that gives the test's folders.
class TestUpdateDBDlg : public CUpdateDBDlg {
public:
    using CUpdateDBDlg::CUpdateDBDlg;
    std::deque<std::string> folders;

protected:
    std::optional<std::string> ChooseFolder() override
    {
        if (folders.empty())
            return std::nullopt;
        std::string folder = folders.front();
        folders.pop_front();
        return folder;
    }
};

class UpdateDialogTest : public testing::Test {
protected:
    UpdateDialogTest()
    {
        fs::create_directories(database_.parent_path());
        MakeVersion3Database(database_);
        fs::create_directories(environment_.PathOf("data/lab_mdb/全文/2010"));
        std::ofstream(environment_.PathOf("data/lab_mdb/a.pdf")) << "a";
        std::ofstream(environment_.PathOf("data/lab_mdb/全文/2010/b.pdf")) << "b";
        fs::create_directories(backup_);
    }

    bool Enabled(wxWindow& dialog, int id) { return dialog.FindWindow(id)->IsEnabled(); }

    OpenDatabaseEnvironment environment_;
    const fs::path database_ = environment_.PathOf("data/lab.fvd");
    const fs::path backup_ = environment_.PathOf("backup");
    ModalWatchdog watchdog_;
    MessageBoxes boxes_;
};

TEST_F(UpdateDialogTest, ChoicesEnableTheBackupFolderAndDecide)
{
    struct Case {
        const char* label;
        int radio;
        int result;
    };
    const Case cases[] = {
        {"upgrade now", CUpdateDBDlg::kUpgradeNowId, wxID_OK},
        {"do not open", CUpdateDBDlg::kDoNotOpenId, wxID_CANCEL},
    };
    for (const Case& c : cases) {
        OnModal<TestUpdateDBDlg> user([&](TestUpdateDBDlg& dialog) {
            EXPECT_EQ(dialog.GetTitle().utf8_string(), "升级数据库");
            EXPECT_EQ(dialog.GetChoice(), CUpdateDBDlg::kUpgradeNow) << c.label;
            EXPECT_FALSE(Enabled(dialog, CUpdateDBDlg::kBackupFolderId)) << c.label;
            EXPECT_FALSE(Enabled(dialog, CUpdateDBDlg::kBrowseId)) << c.label;
            Choose(dialog, CUpdateDBDlg::kBackUpFirstId);
            EXPECT_TRUE(Enabled(dialog, CUpdateDBDlg::kBackupFolderId)) << c.label;
            EXPECT_TRUE(Enabled(dialog, CUpdateDBDlg::kBrowseId)) << c.label;
            Choose(dialog, c.radio);
            EXPECT_FALSE(Enabled(dialog, CUpdateDBDlg::kBrowseId)) << c.label;
            Click(dialog, wxID_OK);
        });
        TestUpdateDBDlg dialog(database_.string(), nullptr);
        EXPECT_EQ(dialog.ShowModal(), c.result) << c.label;
    }
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(UpdateDialogTest, BackupCopiesTheFileAndItsAttachmentFolder)
{
    // Another connection keeps its last records in the "-wal" file.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(database_.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "INSERT INTO Literature(Title) VALUES('只在日志里的记录');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_GT(fs::file_size(database_.string() + "-wal"), 0u);
    OnModal<TestUpdateDBDlg> user([&](TestUpdateDBDlg& dialog) {
        Choose(dialog, CUpdateDBDlg::kBackUpFirstId);
        Click(dialog, wxID_OK);
        dialog.folders = {database_.parent_path().string() + "/", backup_.string() + "/"};
        Click(dialog, CUpdateDBDlg::kBrowseId);
        EXPECT_EQ(TextOf(dialog, CUpdateDBDlg::kBackupFolderId), "");
        Click(dialog, CUpdateDBDlg::kBrowseId);
        EXPECT_EQ(TextOf(dialog, CUpdateDBDlg::kBackupFolderId), backup_.string());
        Click(dialog, wxID_OK);
    });
    TestUpdateDBDlg dialog(database_.string(), nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"请选择一个文件夹，用来备份数据库及其附件。", "备份文件夹不能是原文件夹。"}));
    for (const auto& box : boxes_.shown)
        EXPECT_EQ(box.caption, "升级数据库");
    sqlite3_close(writer);
    EXPECT_EQ(QueryText(backup_ / "lab.fvd", "SELECT COUNT(*) FROM Literature WHERE Title='只在日志里的记录'"), "1")
        << "the backup holds the records of the -wal file";
    EXPECT_FALSE(fs::exists(backup_ / "lab.fvd.partial"));
    EXPECT_TRUE(fs::is_regular_file(backup_ / "lab_mdb" / "a.pdf"));
    EXPECT_TRUE(fs::is_regular_file(backup_ / "lab_mdb" / "全文" / "2010" / "b.pdf"));
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(UpdateDialogTest, FailedBackupKeepsTheDialogOpen)
{
    OnModal<TestUpdateDBDlg> user([&](TestUpdateDBDlg& dialog) {
        Choose(dialog, CUpdateDBDlg::kBackUpFirstId);
        dialog.folders = {backup_.string()};
        Click(dialog, CUpdateDBDlg::kBrowseId);
        // The folder went away before the backup.
        fs::remove_all(backup_);
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        Choose(dialog, CUpdateDBDlg::kDoNotOpenId);
        Click(dialog, wxID_OK);
    });
    TestUpdateDBDlg dialog(database_.string(), nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"备份数据失败，请重试。"});
    EXPECT_FALSE(watchdog_.Fired());
}

// The dialogs as the system manager's open routine uses them.
class OpenWithDialogsTest : public testing::Test {
protected:
    OpenWithDialogsTest() { manager_.SetOpenDatabasePrompts(&prompts_); }

    OpenDatabaseEnvironment environment_;
    COpenDatabasePrompts prompts_;
    CSysManager manager_;
    ModalWatchdog watchdog_;
    MessageBoxes boxes_;
};

TEST_F(OpenWithDialogsTest, PasswordTypedIntoTheDialogIsCheckedByTheEngine)
{
    const fs::path path = environment_.PathOf("locked.fvd");
    MakeVersion4Database(path);
    {
        CComPtr<IUserTable> database;
        ASSERT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
        ASSERT_EQ(database->Open(path.string(), ""), S_OK);
        ASSERT_EQ(database->SetNamedValue("PWD", "秘密Ab"), S_OK);
    }
    std::vector<std::string> typed = {"wrong", "秘密Ab"};
    OnModal<CCheckDBPasswordDlg> user([&](CCheckDBPasswordDlg& dialog) {
        for (const std::string& password : typed) {
            Type(dialog, CCheckDBPasswordDlg::kPasswordId, password);
            Click(dialog, wxID_OK);
        }
    });

    EXPECT_EQ(manager_.OpenDatabase(path.string()), 1);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kRetry});
    EXPECT_EQ(user.Count(), 1);

    typed = {"a", "b", "c"};
    EXPECT_EQ(manager_.OpenDatabase(path.string()), -1);
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{kRetry, kRetry, kRetry, kGiveUp}));
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(OpenWithDialogsTest, UpgradeDialogDecidesAboutAnOldDatabase)
{
    const fs::path path = environment_.PathOf("old.fvd");
    MakeVersion3Database(path);
    const std::string before = DumpSchemaAndNamedValues(path);
    int radio = CUpdateDBDlg::kDoNotOpenId;
    OnModal<CUpdateDBDlg> user([&](CUpdateDBDlg& dialog) {
        Choose(dialog, radio);
        Click(dialog, wxID_OK);
    });

    EXPECT_EQ(manager_.OpenDatabase(path.string()), -2) << "不打开数据库，中断操作";
    EXPECT_EQ(DumpSchemaAndNamedValues(path), before);

    radio = CUpdateDBDlg::kUpgradeNowId;
    EXPECT_EQ(manager_.OpenDatabase(path.string()), 1);
    EXPECT_EQ(QueryText(path, "SELECT Content1 FROM Sysinfo WHERE SID='Version'"), "4.0");
    EXPECT_EQ(user.Count(), 2);

    // A newer database is refused in a warning box.
    const fs::path newer = environment_.PathOf("newer.fvd");
    MakeVersion4Database(newer);
    SetVersion(newer, "5.0");
    EXPECT_EQ(manager_.OpenDatabase(newer.string()), -1);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "打开文件失败：不能打开版本号是5.0的数据库。");
    EXPECT_EQ(boxes_.shown[0].caption, "版本兼容问题");
    EXPECT_FALSE(watchdog_.Fired());
}

} // namespace

namespace {

// Every dialog of the shell answers the keyboard as a dialog should: Enter
// presses its default button "确定" (the toolkit activates the default
// button), Escape cancels (the about box has only "确定", which Escape
// presses too). The keys go to the dialog itself, not through the display,
// where another program's window may hold the focus.
TEST(ShellDialogKeys, EnterConfirmsAndEscapeCancels)
{
    OpenDatabaseEnvironment environment;
    ModalWatchdog watchdog;
    struct Case {
        const char* label;
        std::function<wxDialog*()> make;
        int escapeResult;
    };
    const auto password = [](const std::string& typed) {
        return typed == "秘密" ? PasswordTry::kRight : PasswordTry::kWrong;
    };
    const Case cases[] = {
        {"password", [&] { return new CCheckDBPasswordDlg(password, nullptr); }, wxID_CANCEL},
        {"upgrade", [&] { return new CUpdateDBDlg(environment.PathOf("a.fvd").string(), nullptr); }, wxID_CANCEL},
        {"new database", [] { return new CNewDataBaseDlg(nullptr); }, wxID_CANCEL},
        {"set password", [] { return new CSetDBPasswordDlg(nullptr); }, wxID_CANCEL},
        {"change password", [] { return new CModifyDBPasswordDlg(nullptr); }, wxID_CANCEL},
        {"about", [] { return new CAboutDlg(nullptr); }, wxID_OK},
    };
    for (const Case& c : cases) {
        wxDialog* dialog = c.make();
        auto* button = dynamic_cast<wxButton*>(dialog->GetDefaultItem());
        EXPECT_TRUE(button && button->GetId() == wxID_OK) << c.label << ": no default button";
        OnModal<wxDialog> user([](wxDialog& shown) {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(&shown);
            shown.GetEventHandler()->ProcessEvent(escape);
        });
        EXPECT_EQ(dialog->ShowModal(), c.escapeResult) << c.label;
        dialog->Destroy();
    }
    EXPECT_FALSE(watchdog.Fired());
}

} // namespace
