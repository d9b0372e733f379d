// New databases from the template, the question before an existing file is
// replaced, and the reminder about the attachment folder.
#include "Folivex/shell/database/NewDatabase.h"

#include "FolIO/IUserTable.h"
#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using namespace OpenDatabaseTest;
namespace fs = std::filesystem;

class NewDatabaseTest : public testing::Test {
protected:
    std::string Template() const { return environment_.PathOf("NewUserTab.fvt").string(); }
    std::vector<std::string> FolderFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(environment_.Folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    OpenDatabaseEnvironment environment_;
};

TEST_F(NewDatabaseTest, RemarkIsStoredAsTypedAndReadOnlyFileIsReplaced)
{
    const fs::path target = environment_.PathOf("lab.FVD");
    std::ofstream(target) << "old contents";
    fs::permissions(target, fs::perms::owner_read);
    const std::string remark = "Tom's notes'); DROP TABLE Folder; --\n第二行";

    MakeNewDatabase(Template(), target.string(), remark);

    EXPECT_EQ(QueryText(target, "SELECT Remark FROM Folder WHERE FOID=1"), remark);
    EXPECT_EQ(QueryText(target, "SELECT COUNT(*) FROM Folder WHERE Remark IS NOT NULL"), "1");
    EXPECT_EQ(QueryText(target, "SELECT length(Content1) FROM Sysinfo WHERE SID='TID'"), "38");
    EXPECT_NE(QueryText(target, "SELECT Content1 FROM Sysinfo WHERE SID='TCreateTime'").value_or(""), "");
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"NewUserTab.fvt", "lab.FVD"}));

    // Two databases from one template are two identities.
    const fs::path other = environment_.PathOf("other.fvd");
    MakeNewDatabase(Template(), other.string(), "");
    EXPECT_NE(QueryText(target, "SELECT Content1 FROM Sysinfo WHERE SID='TID'"),
              QueryText(other, "SELECT Content1 FROM Sysinfo WHERE SID='TID'"));
    EXPECT_EQ(QueryText(other, "SELECT Remark FROM Folder WHERE FOID=1"), "<null>");
}

TEST_F(NewDatabaseTest, FailureLeavesNoHalfMadeFileAndTheOldFileAsItWas)
{
    const fs::path target = environment_.PathOf("keep.fvd");
    std::ofstream(target) << "precious";
    struct Case {
        const char* label;
        std::string templatePath;
    };
    const fs::path broken = environment_.PathOf("broken.fvt");
    std::ofstream(broken) << "not a template";
    // A template that is a database but not a literature database: the copy
    // succeeds, filling it in fails.
    const fs::path foreign = environment_.PathOf("foreign.fvt");
    ExecSql(foreign, "CREATE TABLE Other(x)");
    const Case cases[] = {
        {"missing template", environment_.PathOf("none.fvt").string()},
        {"template that is no database", broken.string()},
        {"template without the literature tables", foreign.string()},
    };
    const auto before = FolderFiles();
    for (const Case& c : cases) {
        EXPECT_THROW(MakeNewDatabase(c.templatePath, target.string(), "备注"), CComError) << c.label;
        EXPECT_EQ(FolderFiles(), before) << c.label;
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious") << c.label;
    }
}

TEST_F(NewDatabaseTest, ExistingFileIsAskedAboutByWhatItIs)
{
    const fs::path withFolders = environment_.PathOf("库.fvd");
    MakeVersion4Database(withFolders);
    const fs::path empty = environment_.PathOf("empty.fvd");
    MakeVersion4Database(empty);
    ExecSql(empty, "DELETE FROM Folder");
    const fs::path text = environment_.PathOf("text.fvd");
    std::ofstream(text) << "text";

    struct Case {
        const char* label;
        fs::path path;
        std::string question;
    };
    const Case cases[] = {
        {"database with folders", withFolders,
         "您选择的" + withFolders.string() + "文件已存在，并且是一个Folivex数据库文件，您确定要覆盖此文件？"},
        {"other file", text, "文件" + text.string() + "已存在是否覆盖？"},
        {"database without folders", empty, ""},
        {"no file", environment_.PathOf("new.fvd"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverwriteQuestion(c.path.string()), c.question) << c.label;
}

TEST(NewDatabaseReminder, NamesTheFolderFromTheFileNameLessFourCharacters)
{
    const std::string prefix = "提醒：当向该数据库添加全文等附件时，会在相同目录下自动创建";
    const std::string suffix = "_mdb文件夹。如需备份数据库，请连同该文件夹一并备份！";
    struct Case {
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {"/home/u/lab.FVD", "lab"},
        {"/home/u/文献库.fvd", "文献库"},
        {"/home/u/notes.database", "notes.data"},
        {"/home/u/文献库藏", ""},
        {"/x/ab", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttachmentFolderReminder(c.path), prefix + c.folder + suffix) << c.path;
}

// The path box is typed into as well as chosen from: what it names, and
// what the save-file dialog proposes for it (a name, never a pattern).
TEST(NewDatabasePathBox, TheTypedTextNamesAFileAndTheChooserProposesIt)
{
    struct Case {
        const char* typed;
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"", "", "", "新建数据库.FVD"},
        {"   ", "", "", "新建数据库.FVD"},
        {"lab", "", "", "新建数据库.FVD"},
        {"db/lab.fvd", "", "", "新建数据库.FVD"},
        {"/home/u/", "", "", "新建数据库.FVD"},
        {"/home/u/lab", "/home/u/lab.FVD", "/home/u", "lab.FVD"},
        {" /home/u/文献库.fvd ", "/home/u/文献库.fvd", "/home/u", "文献库.fvd"},
        {"/home/u/notes.db", "/home/u/notes.db", "/home/u", "notes.db"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DatabaseFilePath(c.typed), c.path) << "[" << c.typed << "]";
        const ProposedDatabaseFile proposed = ProposeDatabaseFile(c.typed);
        EXPECT_EQ(proposed.folder, c.folder) << "[" << c.typed << "]";
        EXPECT_EQ(proposed.name, c.name) << "[" << c.typed << "]";
    }
}

} // namespace
