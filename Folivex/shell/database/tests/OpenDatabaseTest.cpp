// CSysManager::OpenDatabase over real database files: the questions to the
// record editor and the main frame, the password, the version test, the
// upgrade (asked, or silent for the installer's "Serial.ini"), and the
// switch that the listeners see exactly once.
#include "Folivex/core/SysManager.h"
#include "FolIO/DatabaseFileCheck.h"

#include "FolIO/IUserTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/database/OpenDatabase.h"
#include "Folivex/shell/database/RecentFiles.h"
#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComBase.h"
#include "Platform/PrivateProfile.h"
#include "tests/support/WaitDeadline.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace OpenDatabaseTest;
namespace fs = std::filesystem;

std::string CurrentPath(CSysManager& manager)
{
    const CComPtr<IUserTable> database = manager.GetDatabase();
    std::string path;
    if (database)
        database->GetFilePath(&path);
    return path;
}

void SetPassword(const fs::path& path, const std::string& password)
{
    CComPtr<IUserTable> database;
    ASSERT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
    ASSERT_EQ(database->Open(path.string(), ""), S_OK);
    ASSERT_EQ(database->SetNamedValue("PWD", password), S_OK);
}

class OpenDatabaseTest : public testing::Test {
protected:
    OpenDatabaseTest() { manager_.SetOpenDatabasePrompts(&prompts_); }

    // A database of the current schema at a new path of the folder.
    fs::path Current(const std::string& name)
    {
        const fs::path path = environment_.PathOf(name);
        MakeVersion4Database(path);
        return path;
    }
    fs::path Old(const std::string& name)
    {
        const fs::path path = environment_.PathOf(name);
        MakeVersion3Database(path);
        return path;
    }
    int OpenFile(const fs::path& path) { return manager_.OpenDatabase(path.string()); }

    OpenDatabaseEnvironment environment_;
    FakePrompts prompts_;
    CSysManager manager_;
};

TEST_F(OpenDatabaseTest, VersionDecidesBetweenOpeningRefusingAndUpgrading)
{
    struct Case {
        const char* label;
        bool oldSchema;
        std::optional<std::string> version;
        int result;
        bool upgradeAsked;
        std::string warning;
    };
    const Case cases[] = {
        {"current", false, "4.0", 1, false, ""},
        {"current with a minor number", false, "4.5", 1, false, ""},
        {"newer", false, "5.0", -1, false, "打开文件失败：不能打开版本号是5.0的数据库。"},
        {"much newer", false, "10.2", -1, false, "打开文件失败：不能打开版本号是10.2的数据库。"},
        {"older", true, "3.1", 1, true, ""},
        // Marked older but already holding what the upgrade makes.
        {"marked 2.0, current schema", false, "2.0", 1, true, ""},
        {"empty", true, "", 1, true, ""},
        {"missing", true, std::nullopt, 1, true, ""},
        {"not a number", true, "v4", 1, true, ""},
    };
    for (const Case& c : cases) {
        prompts_ = FakePrompts();
        const fs::path path = c.oldSchema ? Old(std::string(c.label) + ".fvd") : Current(std::string(c.label) + ".fvd");
        SetVersion(path, c.version);
        const std::string before = DumpSchemaAndNamedValues(path);

        EXPECT_EQ(OpenFile(path), c.result) << c.label;
        EXPECT_EQ(prompts_.upgradeQuestions.size(), c.upgradeAsked ? 1u : 0u) << c.label;
        if (c.warning.empty()) {
            EXPECT_TRUE(prompts_.warnings.empty()) << c.label;
        } else {
            ASSERT_EQ(prompts_.warnings.size(), 1u) << c.label;
            EXPECT_EQ(prompts_.warnings[0].first, c.warning) << c.label;
            EXPECT_EQ(prompts_.warnings[0].second, "版本兼容问题") << c.label;
            EXPECT_EQ(DumpSchemaAndNamedValues(path), before) << c.label;
        }
        if (c.result == 1) {
            EXPECT_EQ(CurrentPath(manager_), path.string()) << c.label;
            EXPECT_EQ(QueryText(path, "SELECT Content1 FROM Sysinfo WHERE SID='Version'"),
                      c.upgradeAsked ? "4.0" : *c.version)
                << c.label;
        }
    }
}

TEST_F(OpenDatabaseTest, DecliningTheUpgradeLeavesTheFileAndTheCurrentDatabase)
{
    const fs::path first = Current("first.fvd");
    ASSERT_EQ(OpenFile(first), 1);
    const fs::path old = Old("old.fvd");
    const std::string before = DumpSchemaAndNamedValues(old);
    prompts_.upgradeAnswer = false;

    EXPECT_EQ(OpenFile(old), -2) << "declined by the user";
    EXPECT_EQ(prompts_.upgradeQuestions, std::vector<std::string>{old.string()});
    EXPECT_EQ(DumpSchemaAndNamedValues(old), before);
    EXPECT_EQ(CurrentPath(manager_), first.string());
}

TEST_F(OpenDatabaseTest, FailingUpgradeOpensNothingAndChangesNothing)
{
    const fs::path first = Current("first.fvd");
    ASSERT_EQ(OpenFile(first), 1);
    const fs::path old = Old("old.fvd");
    ExecSql(old, "CREATE TABLE ClassLabelNexus(Planted integer)");
    const std::string before = DumpSchemaAndNamedValues(old);
    ListenerCounter listeners(manager_);

    EXPECT_EQ(OpenFile(old), 0);
    EXPECT_EQ(DumpSchemaAndNamedValues(old), before);
    EXPECT_EQ(CurrentPath(manager_), first.string());
    EXPECT_EQ(listeners.opened + listeners.closing, 0);
}

TEST_F(OpenDatabaseTest, PasswordIsCheckedByTheEngineWithThreeTries)
{
    struct Case {
        const char* label;
        std::vector<std::string> typed;
        int result;
        std::vector<PasswordTry> tries;
    };
    using enum PasswordTry;
    const Case cases[] = {
        {"right at once", {"秘密Ab"}, 1, {kRight}},
        {"right at the third try", {"x", "秘密ab", "秘密Ab"}, 1, {kWrong, kWrong, kRight}},
        {"three wrong", {"x", "秘密ab", "", "秘密Ab"}, -1, {kWrong, kWrong, kWrong}},
        {"cancelled", {}, -1, {}},
    };
    for (const Case& c : cases) {
        const fs::path path = Current(std::string(c.label) + ".fvd");
        SetPassword(path, "秘密Ab");
        prompts_ = FakePrompts();
        prompts_.passwords = c.typed;

        EXPECT_EQ(OpenFile(path), c.result) << c.label;
        EXPECT_EQ(prompts_.passwordDialogs, 1) << c.label;
        EXPECT_EQ(prompts_.tries, c.tries) << c.label;
        EXPECT_EQ(CurrentPath(manager_) == path.string(), c.result == 1) << c.label;
    }
    // Without a password there is no dialog.
    prompts_ = FakePrompts();
    EXPECT_EQ(OpenFile(Current("open.fvd")), 1);
    EXPECT_EQ(prompts_.passwordDialogs, 0);
}

// The installer's mark names one file: another spelling of its name marks
// it too, a name in another letter case is another file, asked about as
// usual, and the mark stays for its own file.
TEST_F(OpenDatabaseTest, InstallerMarkUpgradesItsFileSilentlyAndIsCleared)
{
    struct Case {
        const char* label;
        std::function<std::string(const fs::path&)> mark;
        bool silent;
    };
    const Case cases[] = {
        {"Marked", [](const fs::path& file) { return file.string(); }, true},
        {"Spelled", [](const fs::path& file) { return (file.parent_path() / "." / file.filename()).string(); }, true},
        {"Cased",
         [](const fs::path& file) { return (file.parent_path() / "CASED.fvd").string(); },
         false},
    };
    const fs::path serial = environment_.PathOf("Serial.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path old = Old(std::string(c.label) + ".fvd");
        const std::string marked = c.mark(old);
        ASSERT_TRUE(WritePrivateProfileString("UpdateDB", "DBPath", marked, serial));
        prompts_ = FakePrompts();

        EXPECT_EQ(OpenFile(old), 1);
        EXPECT_EQ(prompts_.upgradeQuestions.empty(), c.silent);
        EXPECT_EQ(QueryText(old, "SELECT Content1 FROM Sysinfo WHERE SID='Version'"), "4.0");
        EXPECT_EQ(GetPrivateProfileString("UpdateDB", "DBPath", "<missing>", serial), c.silent ? "" : marked);
    }
}

TEST_F(OpenDatabaseTest, FileThatIsNoDatabaseKeepsTheCurrentOneWithoutAWord)
{
    const fs::path first = Current("first.fvd");
    ASSERT_EQ(OpenFile(first), 1);
    ListenerCounter listeners(manager_);
    const auto garbage = environment_.PathOf("garbage.fvd");
    std::ofstream(garbage) << "这不是数据库";

    for (const fs::path& path : {garbage, environment_.PathOf("missing.fvd")}) {
        EXPECT_EQ(OpenFile(path), 0) << path;
        EXPECT_TRUE(prompts_.warnings.empty()) << path;
        EXPECT_EQ(prompts_.passwordDialogs, 0) << path;
        EXPECT_EQ(CurrentPath(manager_), first.string()) << path;
    }
    EXPECT_EQ(listeners.opened + listeners.closing, 0);
    std::ifstream in(garbage);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "这不是数据库");
}

TEST_F(OpenDatabaseTest, RecordEditorNotesAndMainFrameMayKeepTheOldDatabase)
{
    const fs::path first = Current("first.fvd");
    const fs::path second = Current("second.fvd");
    ASSERT_EQ(OpenFile(first), 1);
    // Each window is asked only once the ones before it let the record go,
    // and all of them before the old database goes.
    struct Case {
        const char* label;
        LRESULT editor;
        LRESULT note;
        LRESULT noteDialog;
        LRESULT frame;
    };
    const Case cases[] = {
        {"editor keeps its record", 0, 1, 1, 1},
        {"note pane keeps its note", 1, 0, 1, 1},
        {"note dialog keeps its note", 1, 1, 0, 1},
        {"tasks keep running", 1, 1, 1, 0},
        {"all agree", 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(OpenFile(first), 1) << c.label;
        FakeWindow editor(WindowNumbers::EditHtmView, WM_CAN_LEAVE_RECORD, c.editor);
        FakeWindow note(WindowNumbers::NoteWnd, WM_CAN_LEAVE_RECORD, c.note);
        FakeWindow noteDialog(WindowNumbers::NoteDlg, WM_CAN_LEAVE_RECORD, c.noteDialog);
        FakeWindow frame(WindowNumbers::MainFrame, WM_QUERY_STOP_TASKS, c.frame);
        const bool opens = c.editor && c.note && c.noteDialog && c.frame;

        EXPECT_EQ(OpenFile(second), opens ? 1 : -1) << c.label;
        EXPECT_EQ(editor.asked, 1) << c.label;
        EXPECT_EQ(note.asked, c.editor ? 1 : 0) << c.label;
        EXPECT_EQ(noteDialog.asked, c.editor && c.note ? 1 : 0) << c.label;
        EXPECT_EQ(frame.asked, c.editor && c.note && c.noteDialog ? 1 : 0) << c.label;
        EXPECT_EQ(CurrentPath(manager_), (opens ? second : first).string()) << c.label;
    }

    // Without a current database nobody is asked; without the windows
    // nobody objects.
    CSysManager fresh;
    FakeWindow editor(WindowNumbers::EditHtmView, WM_CAN_LEAVE_RECORD, 0);
    EXPECT_EQ(fresh.OpenDatabase(first.string()), 1);
    EXPECT_EQ(editor.asked, 0);
}

TEST_F(OpenDatabaseTest, EachSwitchIsSignalledOnceAndRemembered)
{
    ListenerCounter listeners(manager_);
    const fs::path first = Current("first.fvd");
    const fs::path second = Current("second.fvd");
    ExecSql(second, "INSERT INTO Sysinfo(SID,Content1) VALUES('IMPORTPATH_PLUGIN','/home/someone/imports')");

    ASSERT_EQ(OpenFile(first), 1);
    EXPECT_EQ(listeners.opened, 1);
    EXPECT_EQ(listeners.closing, 0);

    ASSERT_EQ(OpenFile(second), 1);
    EXPECT_EQ(listeners.opened, 2);
    EXPECT_EQ(listeners.closing, 1);
    EXPECT_EQ(QueryText(second, "SELECT Content1 FROM Sysinfo WHERE SID='IMPORTPATH_PLUGIN'"), "");

    const auto tid = QueryText(second, "SELECT Content1 FROM Sysinfo WHERE SID='TID'");
    ASSERT_TRUE(tid && !tid->empty());
    EXPECT_EQ(environment_.HistoryEntry(*tid), second.string());

    // Refusals signal nothing.
    SetVersion(first, "5.0");
    EXPECT_EQ(OpenFile(first), -1);
    EXPECT_EQ(listeners.opened, 2);
    EXPECT_EQ(listeners.closing, 1);
}

// Every database opened gets an identity, but only once it is open for
// good: a file that is refused, or whose upgrade is declined or fails,
// keeps every byte; one that has a readable identity keeps it.
TEST_F(OpenDatabaseTest, ADatabaseWithoutIdentityGetsOneOnlyOnceItIsOpened)
{
    struct Case {
        const char* label;
        bool oldSchema;
        // The stored "TID"; nullopt for no row.
        std::optional<std::string> tid;
        const char* version;
        bool upgradeAnswer;
        int result;
    };
    const std::string kept = "{6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F}";
    const Case cases[] = {
        {"current without a row", false, std::nullopt, "4.0", true, 1},
        {"current with an empty one", false, "", "4.0", true, 1},
        {"current with an unreadable one", false, "abc", "4.0", true, 1},
        {"current with one", false, kept, "4.0", true, 1},
        {"version 3, upgraded", true, "", "3.0", true, 1},
        {"version 3, upgrade declined", true, "", "3.0", false, -2},
        {"too new", false, std::nullopt, "5.0", true, -1},
    };
    for (const Case& c : cases) {
        prompts_ = FakePrompts();
        prompts_.upgradeAnswer = c.upgradeAnswer;
        const fs::path path = c.oldSchema ? Old(std::string(c.label) + ".fvd") : Current(std::string(c.label) + ".fvd");
        ExecSql(path, "DELETE FROM Sysinfo WHERE SID='TID'");
        if (c.tid)
            ExecSql(path, "INSERT INTO Sysinfo(SID,Content1) VALUES('TID','" + *c.tid + "')");
        SetVersion(path, c.version);
        const std::string before = DumpSchemaAndNamedValues(path);

        ASSERT_EQ(OpenFile(path), c.result) << c.label;
        const std::string tid = QueryText(path, "SELECT Content1 FROM Sysinfo WHERE SID='TID'").value_or("<none>");
        if (c.result != 1) {
            EXPECT_EQ(DumpSchemaAndNamedValues(path), before) << c.label;
            continue;
        }
        if (c.tid == kept)
            EXPECT_EQ(tid, kept) << c.label;
        else
            EXPECT_TRUE(TryParseGuid(tid)) << c.label << ": " << tid;
        EXPECT_EQ(environment_.HistoryEntry(tid), path.string()) << c.label;
        ASSERT_EQ(OpenFile(path), 1) << c.label;
        EXPECT_EQ(QueryText(path, "SELECT Content1 FROM Sysinfo WHERE SID='TID'"), tid)
            << c.label << ": kept at the next open";
    }
}

// The identity that record blocks carry: a copied file gets one of its own,
// so that the blocks of the one are refused by the other; a moved file keeps
// its own, and so does the original.
TEST_F(OpenDatabaseTest, ACopiedFileGetsAnIdentityOfItsOwn)
{
    const auto tidOf = [](const fs::path& path) {
        return QueryText(path, "SELECT Content1 FROM Sysinfo WHERE SID='TID'").value_or("");
    };
    const fs::path original = Current("original.fvd");
    ASSERT_EQ(OpenFile(original), 1);
    const std::string tid = tidOf(original);
    ASSERT_FALSE(tid.empty());
    const fs::path copy = environment_.PathOf("copy.fvd");
    ASSERT_EQ(OpenFile(Current("other.fvd")), 1);
    fs::copy_file(original, copy);

    ASSERT_EQ(OpenFile(copy), 1);
    const std::string copied = tidOf(copy);
    EXPECT_NE(copied, tid) << "the copy took the original's identity";
    EXPECT_EQ(environment_.HistoryEntry(copied), copy.string());
    ASSERT_EQ(OpenFile(original), 1);
    EXPECT_EQ(tidOf(original), tid) << "the original keeps its identity";
    EXPECT_EQ(environment_.HistoryEntry(tid), original.string());

    // A copy whose name differs only in letter case is another file too.
    const fs::path otherCase = environment_.PathOf("ORIGINAL.fvd");
    fs::copy_file(original, otherCase);
    ASSERT_EQ(OpenFile(otherCase), 1);
    EXPECT_NE(tidOf(otherCase), tid) << "the copy in other letter case took the original's identity";
    ASSERT_EQ(OpenFile(original), 1);
    EXPECT_EQ(tidOf(original), tid);

    const fs::path moved = environment_.PathOf("moved.fvd");
    ASSERT_EQ(OpenFile(copy), 1);
    fs::rename(original, moved);
    ASSERT_EQ(OpenFile(moved), 1);
    EXPECT_EQ(tidOf(moved), tid) << "a moved file is the same database";
    EXPECT_EQ(environment_.HistoryEntry(tid), moved.string());
}

} // namespace

namespace {

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Files the user may name that are no usable database: each is refused with
// a reason the user can read (the engine's own text for a file that is no
// database at all), the file keeps every byte, nothing is left beside it,
// and the database that was current stays current and first in the lists.
TEST_F(OpenDatabaseTest, BadFilesAreRefusedUntouchedAndStayOutOfTheRecentLists)
{
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> make;
        // A part of the warning, or empty for none.
        std::string warning;
    };
    const auto readOnly = [](const fs::path& path) {
        MakeVersion4Database(path);
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    };
    const Case cases[] = {
        {"损坏.fvd", MakeDamagedDatabase, "数据文件已经被破坏"},
        {"zero.fvd", [](const fs::path& path) { std::ofstream(path).flush(); }, "不是文献数据库："},
        {"text.fvd", [](const fs::path& path) { std::ofstream(path) << "TY  - JOUR\nER  - \n"; }, "不是文献数据库："},
        {"version5.fvd",
         [](const fs::path& path) {
             MakeVersion4Database(path);
             SetVersion(path, "5.0");
         },
         "打开文件失败：不能打开版本号是5.0的数据库。"},
        {"readonly.fvd", readOnly, "只读"},
        // Its version is known only from the "-wal" file, which the look must
        // read without leaving a "-shm" file beside it.
        {"version5-wal.fvd",
         [](const fs::path& path) {
             MakeVersion4Database(path);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                        "UPDATE Sysinfo SET Content1='5.0' WHERE SID='Version'",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             // The files as a program that was killed leaves them.
             const fs::path copy = path.string() + ".copy";
             fs::copy_file(path, copy);
             fs::copy_file(path.string() + "-wal", copy.string() + "-wal");
             sqlite3_close(db);
             fs::rename(copy, path);
             fs::rename(copy.string() + "-wal", path.string() + "-wal");
             fs::remove(path.string() + "-shm");
         },
         "打开文件失败：不能打开版本号是5.0的数据库。"},
        {"我的 文献 库/损坏 的 数据库.fvd", MakeDamagedDatabase, "数据文件已经被破坏"},
    };

    CRecentDatabases lists;
    const fs::path first = Current("first.fvd");
    ASSERT_EQ(CAppDatabaseOpener(manager_, lists).OpenDatabase(first.string()), 1);
    ListenerCounter listeners(manager_);
    for (const Case& c : cases) {
        const fs::path path = environment_.PathOf(c.label);
        fs::create_directories(path.parent_path());
        c.make(path);
        const std::size_t before = std::hash<std::string>{}(FileBytes(path));
        const bool hadWal = fs::exists(path.string() + "-wal");
        prompts_ = FakePrompts();

        EXPECT_EQ(CAppDatabaseOpener(manager_, lists).OpenDatabase(path.string()), 0) << c.label;

        if (c.warning.empty()) {
            EXPECT_TRUE(prompts_.warnings.empty()) << c.label;
        } else {
            EXPECT_EQ(prompts_.warnings.size(), 1u) << c.label;
            const std::string shown = prompts_.warnings.empty() ? std::string() : prompts_.warnings[0].first;
            EXPECT_NE(shown.find(c.warning), std::string::npos) << shown;
            if (c.warning != cases[3].warning && c.warning != cases[5].warning) {
                EXPECT_NE(shown.find(path.string()), std::string::npos) << "names the file: " << shown;
            }
        }
        EXPECT_EQ(prompts_.passwordDialogs + prompts_.upgradeQuestions.size(), 0u) << c.label;
        EXPECT_EQ(std::hash<std::string>{}(FileBytes(path)), before) << c.label << ": the file was changed";
        EXPECT_EQ(fs::exists(path.string() + "-wal"), hadWal) << c.label;
        for (const char* suffix : {"-shm", "-journal"})
            EXPECT_FALSE(fs::exists(path.string() + suffix)) << c.label << suffix;
        EXPECT_EQ(CurrentPath(manager_), first.string()) << c.label;
        EXPECT_EQ(lists.OpenedDatabaseList()[0], first.string()) << c.label;
        EXPECT_EQ(lists.RecentFileList()[0], first.string()) << c.label;
        EXPECT_TRUE(lists.RecentFileList()[1].empty()) << c.label;
    }
    EXPECT_EQ(listeners.opened + listeners.closing, 0);
}

// The password and the upgrade question come before the engine opens the
// file: a version-3 database with a password that the user declines to
// upgrade keeps every byte, its journal mode included.
TEST_F(OpenDatabaseTest, QuestionsBeforeTheUserAgreesChangeNoByte)
{
    const fs::path old = Old("old.fvd");
    ExecSql(old, "PRAGMA journal_mode=DELETE; UPDATE Sysinfo SET Content1='旧密码' WHERE SID='PWD'");
    const std::size_t before = std::hash<std::string>{}(FileBytes(old));
    prompts_.passwords = {"错", "旧密码"};
    prompts_.upgradeAnswer = false;

    EXPECT_EQ(OpenFile(old), -2);
    EXPECT_EQ(prompts_.tries, (std::vector<PasswordTry>{PasswordTry::kWrong, PasswordTry::kRight}));
    EXPECT_EQ(prompts_.upgradeQuestions.size(), 1u);
    EXPECT_EQ(std::hash<std::string>{}(FileBytes(old)), before);
    EXPECT_FALSE(fs::exists(old.string() + "-wal"));
    EXPECT_FALSE(fs::exists(old.string() + "-shm"));

    // Agreeing opens it with that password and upgrades it.
    prompts_ = FakePrompts();
    prompts_.passwords = {"旧密码"};
    EXPECT_EQ(OpenFile(old), 1);
    EXPECT_EQ(QueryText(old, "SELECT Content1 FROM Sysinfo WHERE SID='Version'"), "4.0");
}

// The page check of a large file is done once per state of the file (a
// start looks at the default database twice): a file damaged after a sound
// check, in place and at the same size, is found damaged at the next look.
TEST(DatabaseFileCheckTest, AFileDamagedAfterASoundCheckIsFoundDamaged)
{
    const fs::path folder = fs::temp_directory_path() / ("folivex-check-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "Reference.fvd";
    MakeVersion4Database(path);
    std::string values;
    for (int i = 0; i < 400; ++i)
        values += std::string(values.empty() ? "" : ",") + "('记录" + std::to_string(i) + std::string(200, 'x') + "')";
    ExecSql(path, "INSERT INTO Literature(Title) VALUES " + values);
    // Only a file at rest is remembered as sound: one whose change time (and
    // its "-wal" file's) is two seconds old by the clock's seconds. No
    // program can set a change time back: the test waits until the file has
    // come to rest.
    const auto atRest = [&] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        for (const std::string& file : {path.string(), path.string() + "-wal"}) {
            struct stat state {};
            if (stat(file.c_str(), &state) == 0 && now.tv_sec - state.st_ctim.tv_sec < 2)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(Folivex::Test::PollUntil(atRest)) << "the file never came to rest";
    EXPECT_EQ(CDatabaseFileCheck::Examine(path.string()).kind, DatabaseFileState::kUsable);
    EXPECT_EQ(CDatabaseFileCheck::Examine(path.string()).kind, DatabaseFileState::kUsable);

    const long root = std::stol(QueryText(path, "SELECT rootpage FROM sqlite_master WHERE name='Literature'").value());
    const long pageSize = std::stol(QueryText(path, "PRAGMA page_size").value());
    const auto size = fs::file_size(path);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((root - 1) * pageSize);
        const std::string garbage(static_cast<std::size_t>(pageSize), '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    ASSERT_EQ(fs::file_size(path), size);
    EXPECT_EQ(CDatabaseFileCheck::Examine(path.string()).kind, DatabaseFileState::kDamaged);
    fs::remove_all(folder);
}
