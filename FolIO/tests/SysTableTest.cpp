/*
 * Loads the built Magazine.fvs and MeSH.fvs through ISysTable and runs SQL on the two databases it
 * hands out. A fresh temporary program folder holds copies of both files, and the paths given to
 * LoadDataFiles point into it. The tests cover the loaded content and its protection against
 * writing, the state before loading, and a failed load. After a failed load the earlier journal
 * database must still be the one handed out.
 */
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ISysTable.h"

#include "Platform/ClassRegistry.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Folivex::Test::BuildProgramFolder;
using Folivex::Test::TempProgramFolder;

class SysTableTest : public ::testing::Test {
protected:
    SysTableTest()
    {
        folder_.CopyFromBuild("Magazine.fvs");
        folder_.CopyFromBuild("MeSH.fvs");
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_EQ(CreateInstance(CLSID_SysTable, &sysTable_), S_OK);
    }

    std::string PathOf(const char* name) const { return (folder_.Path() / name).string(); }

    // Declared before sysTable_ and so destroyed after it: the pointer lets go of the object
    // before the folder is torn down.
    TempProgramFolder folder_;
    CComPtr<ISysTable> sysTable_;
};

TEST_F(SysTableTest, BuiltDataFilesHoldTheJournalsAndHeadings)
{
    ASSERT_EQ(sysTable_->LoadDataFiles(PathOf("Magazine.fvs"), PathOf("MeSH.fvs")), S_OK);
    CComPtr<IUnknown> journal, mesh;
    ASSERT_EQ(sysTable_->GetJournalDatabase(&journal), S_OK);
    ASSERT_EQ(sysTable_->GetMeshDatabase(&mesh), S_OK);

    SqlConnection journals(journal);
    // Lower bounds, so rows may be added to the data without breaking this test.
    EXPECT_GE(std::stoi(journals.Scalar("SELECT count(*) FROM MagazineEN WHERE Factor is not null")), 20);
    EXPECT_GE(std::stoi(journals.Scalar("SELECT count(*) FROM MagazineCN WHERE Factor is not null")), 15);
    EXPECT_EQ(journals.Scalar("SELECT Factor FROM MagazineCN WHERE ISSN=?", {Variant("1279-287X")}), "1.954");
    EXPECT_GE(std::stoi(SqlConnection(mesh).Scalar("SELECT count(*) FROM MeSH")), 30);

    // The files are only read: an installed program folder may not be
    // writable, so nothing may appear beside them.
    for (const char* name : {"Magazine.fvs-wal", "Magazine.fvs-shm", "MeSH.fvs-wal", "MeSH.fvs-journal"})
        EXPECT_FALSE(std::filesystem::exists(folder_.Path() / name)) << name;
    // Asks for a write that must fail, which shows that the connection handed out refuses changes.
    EXPECT_TRUE(FAILED(journals->Execute("DELETE FROM MagazineEN")));
    TakeErrorInfo();
}

TEST_F(SysTableTest, DatabasesAreThereOnlyAfterTheFilesLoaded)
{
    CComPtr<IUnknown> journal;
    // Before any load the call fails with E_UNEXPECTED and leaves the out pointer empty.
    EXPECT_EQ(sysTable_->GetJournalDatabase(&journal), E_UNEXPECTED);
    EXPECT_FALSE(journal);
    TakeErrorInfo();
}

TEST_F(SysTableTest, MissingOrForeignFileIsRefusedByNameAndKeepsWhatWasLoaded)
{
    ASSERT_EQ(sysTable_->LoadDataFiles(PathOf("Magazine.fvs"), PathOf("MeSH.fvs")), S_OK);
    CComPtr<IUnknown> loaded;
    ASSERT_EQ(sysTable_->GetJournalDatabase(&loaded), S_OK);

    const std::string foreign = "这不是数据库，只是一段文字。";
    const auto foreignPath = folder_.WriteFile("Foreign.fvs", foreign).string();
    struct Case {
        const char* label;
        std::string journal;
        std::string mesh;
        std::string named;
    };
    // In the second case the journal path is good and the heading path is bad, so one bad path
    // must fail the whole load without replacing the journal database.
    const Case cases[] = {
        {"journal file missing", PathOf("Gone.fvs"), PathOf("MeSH.fvs"), PathOf("Gone.fvs")},
        {"heading file missing", PathOf("Magazine.fvs"), PathOf("Gone.fvs"), PathOf("Gone.fvs")},
        {"not a database", foreignPath, PathOf("MeSH.fvs"), foreignPath},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(FAILED(sysTable_->LoadDataFiles(c.journal, c.mesh))) << c.label;
        const auto info = TakeErrorInfo();
        ASSERT_TRUE(info) << c.label;
        EXPECT_NE(info->description.find(c.named), std::string::npos) << c.label << ": " << info->description;
        CComPtr<IUnknown> journal;
        ASSERT_EQ(sysTable_->GetJournalDatabase(&journal), S_OK) << c.label;
        // Compares addresses: the very same object must come back, not a newly opened one with
        // equal content.
        EXPECT_EQ(journal.Get(), loaded.Get()) << c.label;
    }
    EXPECT_EQ(folder_.ReadFile("Foreign.fvs"), foreign);
}

} // namespace
