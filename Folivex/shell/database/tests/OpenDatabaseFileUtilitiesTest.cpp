// The small file helpers of the application module: digest, version,
// language, the portal program and the copy of an attachment folder.
#include "Folivex/shell/database/FileUtilities.h"

#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"
#include "Platform/ProgramFolder.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

TEST(FileUtilities, Md5OfWholeFileInLowerCaseHex)
{
    TempProgramFolder folder;
    struct Case {
        const char* label;
        std::string bytes;
        const char* digest;
    };
    const Case cases[] = {
        {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"short", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        // Longer than one 1024-byte block and not a multiple of it.
        {"blocks", std::string(2500, 'a'), "02cc5d5de2e53b5ed3f09a965bd77700"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileMD5(folder.WriteFile(c.label, c.bytes).string()), c.digest) << c.label;
    EXPECT_EQ(GetFileMD5((folder.Path() / "missing").string()), "");
}

TEST(FileUtilities, VersionBelongsToTheProgramFilesOnly)
{
    TempProgramFolder folder;
    fs::copy_file(Platform::GetExecutablePath(), folder.Path() / "Folivex");
    fs::create_directories(folder.Path() / "plugins");
    fs::copy_file(Platform::GetExecutablePath(), folder.Path() / "plugins" / "Perioscan.ipm");
    const auto config = folder.WriteFile("Config.xml", "<CONFIG/>");
    TempProgramFolder elsewhere;  // the last one made names the program folder
    ScopedEnv home("FOLIVEX_HOME", folder.Path().c_str());
    const fs::path outside = elsewhere.Path() / "ieframe.dll";
    fs::copy_file(Platform::GetExecutablePath(), outside);

    const std::string version = GetFileVersionString(Platform::GetExecutablePath().string());
    EXPECT_EQ(version.rfind("4.0", 0), 0u) << version;
    EXPECT_EQ(GetFileVersionString((folder.Path() / "Folivex").string()), version);
    EXPECT_EQ(GetFileVersionString((folder.Path() / "plugins" / "Perioscan.ipm").string()), version);
    EXPECT_EQ(GetFileVersionString(config.string()), "");
    EXPECT_EQ(GetFileVersionString(outside.string()), "");
    EXPECT_EQ(GetFileVersionString("ieframe.dll"), "");
}

TEST(FileUtilities, InstallLanguageFollowsTheLocale)
{
    // The system file of this machine may name any language; the
    // environment decides only without it.
    const bool systemLocale = fs::exists("/etc/default/locale");
    struct Case {
        const char* lang;
        std::uint16_t id;
    };
    const Case cases[] = {{"zh_CN.UTF-8", 2052}, {"zh_TW.UTF-8", 1028}, {"en_US.UTF-8", 1033},
                          {"de_AT.UTF-8", 1031}, {"C.UTF-8", 1033},     {"xx_YY", 1033}};
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    for (const Case& c : cases) {
        ScopedEnv lang("LANG", c.lang);
        const std::uint16_t id = GetInstallLanguage();
        if (!systemLocale) {
            EXPECT_EQ(id, c.id) << c.lang;
        }
        EXPECT_NE(id, 0) << c.lang;
    }
}

TEST(FileUtilities, SiblingProgramStartsOnlyWhenItIsThere)
{
    TempProgramFolder folder;
    EXPECT_FALSE(StartSiblingProgram());
    const auto marker = folder.Path() / "started";
    const auto program = folder.WriteFile("DawnLeaflet.exe", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(StartSiblingProgram());
    EXPECT_TRUE(Folivex::Test::PollUntil([&] { return fs::exists(marker); })) << "the sibling program wrote no marker";
}

TEST(FileUtilities, FolderTreeIsCopiedWholeOrReportedAsFailed)
{
    TempProgramFolder folder;
    const fs::path source = folder.Path() / "lab_mdb";
    folder.WriteFile("lab_mdb/a.pdf", "pdf");
    folder.WriteFile("lab_mdb/子目录/b.txt", "b");
    folder.WriteFile("lab_mdb/子目录/深/c.txt", "c");
    fs::create_directories(source / "empty");
    const fs::path target = folder.Path() / "backup" / "lab_mdb";
    fs::create_directories(target.parent_path());
    folder.WriteFile("backup/lab_mdb/a.pdf", "older");

    ASSERT_TRUE(CopyFolderTree(source.string(), target.string()));
    EXPECT_EQ(folder.ReadFile("backup/lab_mdb/a.pdf"), "pdf");
    EXPECT_EQ(folder.ReadFile("backup/lab_mdb/子目录/深/c.txt"), "c");
    EXPECT_TRUE(fs::is_directory(target / "empty"));

    struct Case {
        const char* label;
        std::string source;
        std::string target;
    };
    fs::create_symlink("/etc", source / "link");
    const fs::path withLink = source;
    const Case failures[] = {
        {"empty source", "", target.string()},
        {"empty target", source.string(), ""},
        {"source cannot be listed", (folder.Path() / "missing_mdb").string(), (folder.Path() / "t1").string()},
        {"target cannot be made", source.string(), (folder.Path() / "no" / "such" / "t2").string()},
        {"a link is not followed", withLink.string(), (folder.Path() / "t3").string()},
    };
    for (const Case& c : failures)
        EXPECT_FALSE(CopyFolderTree(c.source, c.target)) << c.label;
}

// The backup before an upgrade reads the source and never writes it: the
// records a killed program left in its "-wal" file go into the backup while
// the file and its "-wal" keep every byte; a file that is no sound
// literature database makes no backup at all.
TEST(FileUtilities, DatabaseBackupReadsTheSourceWithoutChangingIt)
{
    TempProgramFolder folder;
    const fs::path backups = folder.Path() / "backup";
    fs::create_directories(backups);
    const auto killedWithRecordInWal = [](const fs::path& path) {
        ::OpenDatabaseTest::MakeVersion4Database(path);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                   "INSERT INTO Literature(Title) VALUES('只在日志里的记录')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The files as a killed program leaves them: its close would fold
        // the "-wal" back into the file.
        for (const char* suffix : {"", "-wal"})
            fs::copy_file(path.string() + suffix, path.string() + ".kept" + suffix);
        sqlite3_close(db);
        for (const char* suffix : {"", "-wal"})
            fs::rename(path.string() + ".kept" + suffix, path.string() + suffix);
        fs::remove(path.string() + "-shm");
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool backedUp;
    };
    const Case cases[] = {
        {"killed.fvd", killedWithRecordInWal, true},
        {"empty.fvd", [](const fs::path& path) { std::ofstream(path).flush(); }, false},
        {"text.fvd", [](const fs::path& path) { std::ofstream(path) << "TY  - JOUR\nER  - \n"; }, false},
        {"damaged.fvd", ::OpenDatabaseTest::MakeDamagedDatabase, false},
    };
    for (const Case& c : cases) {
        const fs::path path = folder.Path() / c.name;
        c.make(path);
        const std::string bytes = folder.ReadFile(c.name);
        const std::string wal = fs::exists(path.string() + "-wal") ? folder.ReadFile(std::string(c.name) + "-wal") : "";

        EXPECT_EQ(BackupDatabaseFiles(path.string(), backups.string()), c.backedUp) << c.name;
        EXPECT_EQ(folder.ReadFile(c.name), bytes) << c.name << ": the source was changed";
        if (!wal.empty()) {
            EXPECT_EQ(folder.ReadFile(std::string(c.name) + "-wal"), wal) << c.name << ": its -wal was changed";
        }
        EXPECT_EQ(fs::exists(backups / c.name), c.backedUp) << c.name;
        EXPECT_FALSE(fs::exists(backups / (std::string(c.name) + ".partial"))) << c.name;
    }
    EXPECT_EQ(::OpenDatabaseTest::QueryText(backups / "killed.fvd",
                                          "SELECT COUNT(*) FROM Literature WHERE Title='只在日志里的记录'"),
              "1")
        << "the backup holds the records of the -wal file";
}

} // namespace
