// The new-database dialog driven as a user would: choosing the file (with
// the questions about an existing one), the reminder, and OK, which makes
// the database and opens it as the current one.
#include "Folivex/shell/database/NewDataBaseDlg.h"

#include "Folivex/core/SysManager.h"
#include "Folivex/shell/database/RecentFiles.h"
#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"
#include "Folivex/ui/tests/OpenDatabaseGuiHelpers.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include <wx/arrstr.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

#include "tests/support/EventWait.h"
#include "tests/support/PaintWait.h"

namespace {

using namespace OpenDatabaseTest;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
namespace fs = std::filesystem;

// The dialog with a save-file dialog that gives the test's names.
class TestNewDataBaseDlg : public CNewDataBaseDlg {
public:
    TestNewDataBaseDlg() : CNewDataBaseDlg(nullptr) {}
    std::deque<std::string> files;

protected:
    std::string ChooseFile() override
    {
        if (files.empty())
            return {};
        std::string file = files.front();
        files.pop_front();
        return file;
    }
};

// The save-file dialog as the dialog opened it, turned away unseen.
class ChooserSpy : public wxModalDialogHook {
public:
    struct Seen {
        std::string folder;
        std::string name;
        wxWindow* owner;
    };
    ChooserSpy() { Register(); }
    ~ChooserSpy() override { Unregister(); }
    std::vector<Seen> seen;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        if (!chooser)
            return wxID_NONE;
        seen.push_back({chooser->GetDirectory().utf8_string(), chooser->GetFilename().utf8_string(),
                        chooser->GetParent()});
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

std::string CurrentPath()
{
    std::string path;
    if (const auto database = GetSysManager()->GetDatabase())
        database->GetFilePath(&path);
    return path;
}

// Every line of the label lies whole inside the label and the label inside
// the dialog: no text is cut at the dialog's edge.
void ExpectWholeText(wxDialog& dialog, int id)
{
    wxWindow* label = dialog.FindWindow(id);
    ASSERT_TRUE(label);
    const wxRect shown = label->GetRect();
    const wxSize client = dialog.GetClientSize();
    EXPECT_GE(shown.x, 0);
    EXPECT_LE(shown.GetRight(), client.x - 1);
    EXPECT_LE(shown.GetBottom(), client.y - 1);
    // The label as shown, wrapped (GetLabel gives the text as set).
    const wxArrayString lines = wxSplit(label->GetLabel(), '\n', '\0');
    int height = 0;
    for (const wxString& line : lines) {
        const wxSize extent = label->GetTextExtent(line);
        EXPECT_LE(extent.x, shown.width) << line.utf8_string();
        height += extent.y;
    }
    EXPECT_LE(height, shown.height + 2 * static_cast<int>(lines.size())) << label->GetLabel().utf8_string();
}

class NewDatabaseDialogTest : public testing::Test {
protected:
    ~NewDatabaseDialogTest() override { CSysManagerHolder::Reset(); }

    std::string Reminder(const std::string& folder) const
    {
        return "提醒：当向该数据库添加全文等附件时，会在相同目录下自动创建" + folder +
               "_mdb文件夹。如需备份数据库，请连同该文件夹一并备份！";
    }

    OpenDatabaseEnvironment environment_;
    ModalWatchdog watchdog_;
    MessageBoxes boxes_;
};

TEST_F(NewDatabaseDialogTest, ChoosingAFileAsksAboutAnExistingOneAndShowsTheReminder)
{
    const fs::path existing = environment_.PathOf("库.fvd");
    MakeVersion4Database(existing);
    const fs::path text = environment_.PathOf("text.fvd");
    std::ofstream(text) << "text";
    const fs::path lab = environment_.PathOf("lab.FVD");
    const fs::path other = environment_.PathOf("other.fvd");
    boxes_.answers = {IDNO, IDOK, IDYES};

    OnModal<TestNewDataBaseDlg> user([&](TestNewDataBaseDlg& dialog) {
        EXPECT_EQ(dialog.GetTitle().utf8_string(), "新建数据库");
        const int height = dialog.GetSize().y;
        EXPECT_FALSE(dialog.FindWindow(CNewDataBaseDlg::kReminderId)->IsShown());
        // The browse button is wide enough for its "...".
        const wxWindow* browse = dialog.FindWindow(CNewDataBaseDlg::kBrowseId);
        EXPECT_GE(browse->GetSize().x, browse->GetBestSize().x);
        EXPECT_GE(browse->GetSize().x, browse->GetTextExtent("...").x + 16);
        dialog.files = {existing.string(), lab.string(), other.string(), text.string()};

        Click(dialog, CNewDataBaseDlg::kBrowseId);  // the database: No
        EXPECT_EQ(TextOf(dialog, CNewDataBaseDlg::kPathId), "");
        EXPECT_FALSE(dialog.FindWindow(CNewDataBaseDlg::kReminderId)->IsShown());
        EXPECT_EQ(dialog.GetSize().y, height);

        Click(dialog, wxID_OK);  // no file yet
        EXPECT_TRUE(dialog.IsModal());

        Click(dialog, CNewDataBaseDlg::kBrowseId);  // lab.FVD
        EXPECT_EQ(TextOf(dialog, CNewDataBaseDlg::kPathId), lab.string());
        EXPECT_TRUE(dialog.FindWindow(CNewDataBaseDlg::kReminderId)->IsShown());
        // Wrapped into lines between characters.
        wxString reminder = wxString::FromUTF8(TextOf(dialog, CNewDataBaseDlg::kReminderId));
        reminder.Replace("\n", "");
        EXPECT_EQ(reminder.utf8_string().find(Reminder("lab")), 0u) << reminder.utf8_string();
        const int grown = dialog.GetSize().y;
        EXPECT_GT(grown, height);
        ExpectWholeText(dialog, CNewDataBaseDlg::kReminderId);
        // The remark field moved down with the room the reminder took.
        EXPECT_GT(dialog.FindWindow(CNewDataBaseDlg::kRemarkId)->GetPosition().y,
                  dialog.FindWindow(CNewDataBaseDlg::kReminderId)->GetPosition().y);

        Click(dialog, CNewDataBaseDlg::kBrowseId);  // other.fvd: grows no more
        EXPECT_EQ(dialog.GetSize().y, grown);

        Click(dialog, CNewDataBaseDlg::kBrowseId);  // the text file: Yes
        EXPECT_EQ(TextOf(dialog, CNewDataBaseDlg::kPathId), text.string());
        Click(dialog, wxID_CANCEL);
    });
    TestNewDataBaseDlg dialog;
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);

    ASSERT_EQ(boxes_.shown.size(), 3u);
    EXPECT_EQ(boxes_.shown[0].text,
              "您选择的" + existing.string() + "文件已存在，并且是一个Folivex数据库文件，您确定要覆盖此文件？");
    EXPECT_EQ(boxes_.shown[0].caption, "消息");
    EXPECT_EQ(boxes_.shown[1].text, "请选择数据库文件名称。");
    EXPECT_EQ(boxes_.shown[2].text, "文件" + text.string() + "已存在是否覆盖？");
    // Choosing is not replacing: only OK makes the database.
    std::ifstream in(text);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "text");
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(NewDatabaseDialogTest, OkMakesTheDatabaseAndOpensIt)
{
    const fs::path path = environment_.PathOf("lab.fvd");
    std::ofstream(path) << "replaced";
    boxes_.answers = {IDYES};
    OnModal<TestNewDataBaseDlg> user([&](TestNewDataBaseDlg& dialog) {
        dialog.files = {path.string()};
        Click(dialog, CNewDataBaseDlg::kBrowseId);
        Type(dialog, CNewDataBaseDlg::kRemarkId, "Tom's notes\n第二行");
        Click(dialog, wxID_OK);
    });
    TestNewDataBaseDlg dialog;
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);

    EXPECT_EQ(QueryText(path, "SELECT Remark FROM Folder WHERE FOID=1"), "Tom's notes\n第二行");
    EXPECT_EQ(QueryText(path, "SELECT length(Content1) FROM Sysinfo WHERE SID='TID'"), "38");
    EXPECT_EQ(CurrentPath(), path.string());
    EXPECT_EQ(GetRecentDatabases().RecentFileList()[0], path.string());
    EXPECT_EQ(GetRecentDatabases().OpenedDatabaseList()[0], path.string());
    EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(NewDatabaseDialogTest, MissingTemplateIsReportedAndNothingIsMade)
{
    fs::remove(environment_.PathOf("NewUserTab.fvt"));
    const fs::path path = environment_.PathOf("new.fvd");
    OnModal<TestNewDataBaseDlg> user([&](TestNewDataBaseDlg& dialog) {
        dialog.files = {path.string()};
        Click(dialog, CNewDataBaseDlg::kBrowseId);
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        Click(dialog, wxID_CANCEL);
    });
    TestNewDataBaseDlg dialog;
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "数据库模板文件丢失！请重新安装");
    EXPECT_EQ(boxes_.shown[0].caption, "错误");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(watchdog_.Fired());
}

// The path box takes typing; a typed path is examined as a chosen one is,
// and the save-file dialog proposes the file the box names.
TEST_F(NewDatabaseDialogTest, ThePathIsTypedAndTheChooserProposesIt)
{
    const fs::path existing = environment_.PathOf("库.fvd");
    MakeVersion4Database(existing);
    const char* identity = "SELECT Content1 FROM Sysinfo WHERE SID='TID'";
    const auto before = QueryText(existing, identity);
    ASSERT_TRUE(before);
    const fs::path typed = environment_.PathOf("typed");
    boxes_.answers = {IDOK, IDNO};
    ChooserSpy chooser;

    OnModal<CNewDataBaseDlg> user([&](CNewDataBaseDlg& dialog) {
        auto* path = Field(dialog, CNewDataBaseDlg::kPathId);
        // The keys go where the pointer is: over the dialog.
        wxUIActionSimulator keys;
        const wxRect rect = dialog.GetScreenRect();
        keys.MouseMove(rect.x + rect.width / 2, rect.y + 4);
        EXPECT_TRUE(Folivex::Test::DispatchInput());
        path->SetFocus();
        EXPECT_TRUE(Folivex::Test::WaitFor([&] { return path->HasFocus(); }, "the keyboard's focus on the path"));
        int released = 0;
        path->Bind(wxEVT_KEY_UP, [&](wxKeyEvent& key) {
            ++released;
            key.Skip();
        });
        keys.Text("lab");
        EXPECT_TRUE(Folivex::Test::WaitFor([&] { return released >= 3; }, "three keys typed into the path"));
        EXPECT_TRUE(Folivex::Test::DispatchQueued());
        EXPECT_EQ(TextOf(dialog, CNewDataBaseDlg::kPathId), "lab");

        Click(dialog, CNewDataBaseDlg::kBrowseId);  // a bare name: the chooser's own name
        Click(dialog, wxID_OK);                      // a bare name: no folder to make it in
        EXPECT_TRUE(dialog.IsModal());

        Type(dialog, CNewDataBaseDlg::kPathId, existing.string());
        Click(dialog, wxID_OK);  // the database there: No
        EXPECT_TRUE(dialog.IsModal());

        Type(dialog, CNewDataBaseDlg::kPathId, typed.string());
        Click(dialog, CNewDataBaseDlg::kBrowseId);  // the typed file
        Click(dialog, wxID_OK);
    });
    CNewDataBaseDlg dialog(nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);

    ASSERT_EQ(chooser.seen.size(), 2u);
    EXPECT_EQ(chooser.seen[0].name, "新建数据库.FVD");
    EXPECT_EQ(chooser.seen[1].folder, typed.parent_path().string());
    EXPECT_EQ(chooser.seen[1].name, "typed.FVD");
    EXPECT_EQ(chooser.seen[1].owner, &dialog);
    ASSERT_EQ(boxes_.shown.size(), 2u);
    EXPECT_EQ(boxes_.shown[0].text, "请输入数据库文件的完整路径。");
    EXPECT_EQ(boxes_.shown[1].text,
              "您选择的" + existing.string() + "文件已存在，并且是一个Folivex数据库文件，您确定要覆盖此文件？");
    // The database answered No stays as it was; the typed one was made and opened.
    EXPECT_EQ(QueryText(existing, identity), before);
    EXPECT_EQ(CurrentPath(), typed.string() + ".FVD");
    EXPECT_TRUE(fs::exists(typed.string() + ".FVD"));
    EXPECT_FALSE(watchdog_.Fired());
}

} // namespace
