// Setting and changing the password of the current database, driven as a
// user would; the password is checked and kept by the engine as a hash.
#include "Folivex/ui/ModifyDBPasswordDlg.h"
#include "Folivex/ui/SetDBPasswordDlg.h"

#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"
#include "Folivex/ui/tests/OpenDatabaseGuiHelpers.h"
#include "Platform/ClassRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace OpenDatabaseTest;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
namespace fs = std::filesystem;

class PasswordDialogsTest : public testing::Test {
protected:
    PasswordDialogsTest()
    {
        MakeVersion4Database(path_);
        OpenCurrent("");
    }
    ~PasswordDialogsTest() override { CSysManagerHolder::Reset(); }

    void OpenCurrent(const std::string& password)
    {
        CComPtr<IUserTable> database;
        ASSERT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
        ASSERT_EQ(database->Open(path_.string(), password), S_OK);
        GetSysManager()->ReplaceDatabase(database);
    }

    HRESULT OpenWith(const std::string& password)
    {
        CComPtr<IUserTable> database;
        EXPECT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
        return database->Open(path_.string(), password);
    }

    std::string StoredPassword() { return QueryText(path_, "SELECT Content1 FROM Sysinfo WHERE SID='PWD'").value_or(""); }

    OpenDatabaseEnvironment environment_;
    const fs::path path_ = environment_.PathOf("lab.fvd");
    ModalWatchdog watchdog_;
    MessageBoxes boxes_;
};

TEST_F(PasswordDialogsTest, SetPasswordNeedsTheSameTextTwice)
{
    OnModal<CSetDBPasswordDlg> user([&](CSetDBPasswordDlg& dialog) {
        EXPECT_EQ(dialog.GetTitle().utf8_string(), "设置数据库密码");
        Click(dialog, wxID_OK);
        EXPECT_TRUE(FocusedWithTextSelected(dialog, CSetDBPasswordDlg::kPasswordId));

        Type(dialog, CSetDBPasswordDlg::kPasswordId, "秘密Ab");
        Type(dialog, CSetDBPasswordDlg::kConfirmId, "秘密ab");
        Click(dialog, wxID_OK);
        EXPECT_TRUE(FocusedWithTextSelected(dialog, CSetDBPasswordDlg::kPasswordId));

        // Enter in the first field goes on to the confirmation.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, CSetDBPasswordDlg::kPasswordId);
        Field(dialog, CSetDBPasswordDlg::kPasswordId)->GetEventHandler()->ProcessEvent(enter);
        EXPECT_EQ(wxWindow::FindFocus(), dialog.FindWindow(CSetDBPasswordDlg::kConfirmId));

        Type(dialog, CSetDBPasswordDlg::kConfirmId, "秘密Ab");
        Click(dialog, wxID_OK);
    });
    CSetDBPasswordDlg dialog(nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);

    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"请输入要设置的密码。", "新密码与确认密码不一致，请重新输入。"}));
    for (const auto& box : boxes_.shown)
        EXPECT_EQ(box.caption, "提示");
    // Never kept as typed.
    EXPECT_EQ(StoredPassword().rfind("pbkdf2-sha256$", 0), 0u) << StoredPassword();
    EXPECT_EQ(OpenWith("秘密Ab"), S_OK);
    EXPECT_EQ(OpenWith(""), E_ACCESSDENIED);
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(PasswordDialogsTest, ChangePasswordChecksTheOldOneAndMayClearIt)
{
    ASSERT_EQ(GetSysManager()->GetDatabase()->SetNamedValue("PWD", "旧密码"), S_OK);
    struct Step {
        const char* oldPassword;
        const char* newPassword;
        const char* confirm;
        int focused;
    };
    const Step steps[] = {
        {"旧", "新", "新", CModifyDBPasswordDlg::kOldPasswordId},
        {"旧密码", "新", "新新", CModifyDBPasswordDlg::kNewPasswordId},
    };
    {
    OnModal<CModifyDBPasswordDlg> user([&](CModifyDBPasswordDlg& dialog) {
        EXPECT_EQ(dialog.GetTitle().utf8_string(), "更改数据库密码");
        for (const Step& step : steps) {
            Type(dialog, CModifyDBPasswordDlg::kOldPasswordId, step.oldPassword);
            Type(dialog, CModifyDBPasswordDlg::kNewPasswordId, step.newPassword);
            Type(dialog, CModifyDBPasswordDlg::kConfirmId, step.confirm);
            Click(dialog, wxID_OK);
            EXPECT_TRUE(FocusedWithTextSelected(dialog, step.focused)) << step.oldPassword;
        }
        wxCommandEvent enter(wxEVT_TEXT_ENTER, CModifyDBPasswordDlg::kOldPasswordId);
        Field(dialog, CModifyDBPasswordDlg::kOldPasswordId)->GetEventHandler()->ProcessEvent(enter);
        EXPECT_EQ(wxWindow::FindFocus(), dialog.FindWindow(CModifyDBPasswordDlg::kNewPasswordId));

        Type(dialog, CModifyDBPasswordDlg::kConfirmId, "新");
        Click(dialog, wxID_OK);
    });
    CModifyDBPasswordDlg dialog(nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"旧密码不正确，请重新输入。", "新密码与确认密码不一致，请重新输入。"}));
    EXPECT_EQ(OpenWith("新"), S_OK);
    EXPECT_EQ(OpenWith("旧密码"), E_ACCESSDENIED);
    }

    // An empty new password with an empty confirmation removes it.
    OnModal<CModifyDBPasswordDlg> clear([&](CModifyDBPasswordDlg& again) {
        Type(again, CModifyDBPasswordDlg::kOldPasswordId, "新");
        Click(again, wxID_OK);
    });
    CModifyDBPasswordDlg again(nullptr);
    EXPECT_EQ(again.ShowModal(), wxID_OK);
    EXPECT_EQ(OpenWith(""), S_OK);
    EXPECT_FALSE(watchdog_.Fired());
}

} // namespace
