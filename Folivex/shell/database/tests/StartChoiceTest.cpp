// The database the program opens at start, the recent-file lists and their
// command, over real files in a program folder of the test's own.
#include "Folivex/shell/database/StartDatabaseChoice.h"

#include "Folivex/shell/database/OpenDatabase.h"
#include "Folivex/shell/database/RecentFiles.h"
#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace OpenDatabaseTest;
namespace fs = std::filesystem;

class FakeStartUi : public IStartChoiceUi {
public:
    bool createNew = true;
    std::string chosenFile;
    int questions = 0;
    int fileDialogs = 0;
    std::vector<std::pair<std::string, std::string>> warnings;

    bool AskCreateNewDatabase() override
    {
        ++questions;
        return createNew;
    }
    std::string ChooseNewDatabaseFile() override
    {
        ++fileDialogs;
        return chosenFile;
    }
    void ShowWarning(const std::string& text, const std::string& caption) override
    {
        warnings.emplace_back(text, caption);
    }
};

std::vector<std::string> Entries(const CRecentFileList& list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetSize() && !list[i].empty(); ++i)
        entries.push_back(list[i]);
    return entries;
}

class StartChoiceTest : public testing::Test {
protected:
    StartChoiceTest() { manager_.SetOpenDatabasePrompts(&prompts_); }

    fs::path Database(const std::string& name)
    {
        const fs::path path = environment_.PathOf(name);
        fs::create_directories(path.parent_path());
        MakeVersion4Database(path);
        return path;
    }
    fs::path Garbage(const std::string& name)
    {
        const fs::path path = environment_.PathOf(name);
        std::ofstream(path) << "not a database";
        return path;
    }
    std::string CurrentPath()
    {
        std::string path;
        if (const auto database = manager_.GetDatabase())
            database->GetFilePath(&path);
        return path;
    }
    int OpenUserTables() { return CStartDatabaseChoice(manager_, lists_, ui_).OpenUserTables(); }

    OpenDatabaseEnvironment environment_;
    FakePrompts prompts_;
    CSysManager manager_;
    CRecentDatabases lists_;
    FakeStartUi ui_;
};

// The database opened last that does not open is said, with its cause,
// before the default takes its place; the recent list's entries that do not
// open leave without a word.
TEST_F(StartChoiceTest, LastDatabaseThatWentAwayIsSaidAndGivesWayToTheDefault)
{
    const fs::path reference = Database("DB/Reference.fvd");
    const fs::path deleted = environment_.PathOf("deleted.fvd");
    const fs::path garbage = Garbage("garbage.fvd");
    const struct {
        const char* label;
        fs::path last;
        std::pair<std::string, std::string> said;
    } cases[] = {
        {"gone", deleted, {"找不到数据库文件 '" + deleted.string() + "'", "提示"}},
        {"no database", garbage, {"不是文献数据库：" + garbage.string(), "错误"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CSysManager manager;
        manager.SetOpenDatabasePrompts(&prompts_);
        CRecentDatabases lists;
        FakeStartUi ui;
        lists.OpenedDatabaseList().Add(c.last.string());
        lists.RecentFileList().Add(environment_.PathOf("also-gone.fvd").string());

        EXPECT_EQ(CStartDatabaseChoice(manager, lists, ui).OpenUserTables(), 1);
        std::string opened;
        manager.GetDatabase()->GetFilePath(&opened);
        EXPECT_EQ(opened, reference.string());
        EXPECT_EQ(ui.warnings, (std::vector<std::pair<std::string, std::string>>{c.said}));
        EXPECT_TRUE(Entries(lists.OpenedDatabaseList()).empty());
        EXPECT_EQ(Entries(lists.RecentFileList()), std::vector<std::string>{reference.string()});
        EXPECT_EQ(ui.questions, 0);
    }
}

// A program that never reached its exit (killed after 打开数据库) starts on
// the database that was open: the lists are in the profile as they change.
TEST_F(StartChoiceTest, AfterAKillTheDatabaseThatWasOpenOpensAgain)
{
    const fs::path first = Database("first.fvd");
    const fs::path second = Database("second.fvd");
    Database("DB/Reference.fvd");
    {
        CRecentDatabases lists;
        lists.Read(Platform::Profile("Brambly", "Folivex 4.0"));
        lists.KeepWritten(Platform::Profile("Brambly", "Folivex 4.0"));
        ASSERT_EQ(CAppDatabaseOpener(manager_, lists).OpenDatabase(first.string()), 1);
        ASSERT_EQ(CAppDatabaseOpener(manager_, lists).OpenDatabase(second.string()), 1);
        // Killed here: the lists are never written at an exit.
    }
    CSysManager next;
    next.SetOpenDatabasePrompts(&prompts_);
    CRecentDatabases lists;
    lists.Read(Platform::Profile("Brambly", "Folivex 4.0"));
    EXPECT_EQ(CStartDatabaseChoice(next, lists, ui_).OpenUserTables(), 1);
    std::string opened;
    next.GetDatabase()->GetFilePath(&opened);
    EXPECT_EQ(opened, second.string());
    EXPECT_EQ(Entries(lists.RecentFileList()), (std::vector<std::string>{second.string(), first.string()}));
    EXPECT_TRUE(ui_.warnings.empty());
}

TEST_F(StartChoiceTest, EntriesThatDoNotOpenAreDroppedInOrder)
{
    const fs::path last = Database("last.fvd");
    const fs::path good = Database("good.fvd");
    const fs::path newer = Database("newer.fvd");
    SetVersion(newer, "5.0");
    Database("DB/Reference.fvd");

    // The database opened last wins, and nothing else is touched.
    lists_.OpenedDatabaseList().Add(last.string());
    lists_.RecentFileList().Add(good.string());
    EXPECT_EQ(OpenUserTables(), 1);
    EXPECT_EQ(CurrentPath(), last.string());
    EXPECT_EQ(Entries(lists_.OpenedDatabaseList()), std::vector<std::string>{last.string()});

    // Without it, the recent list is tried newest first; a missing file, a
    // file that is no database and a refused one all leave the list.
    CSysManager fresh;
    fresh.SetOpenDatabasePrompts(&prompts_);
    CRecentDatabases lists;
    for (const fs::path& path : {good, Garbage("garbage.fvd"), newer, environment_.PathOf("missing.fvd")})
        lists.RecentFileList().Add(path.string());
    EXPECT_EQ(CStartDatabaseChoice(fresh, lists, ui_).OpenUserTables(), 1);
    std::string opened;
    fresh.GetDatabase()->GetFilePath(&opened);
    EXPECT_EQ(opened, good.string());
    EXPECT_EQ(Entries(lists.RecentFileList()), std::vector<std::string>{good.string()});
}

// "不打开数据库，中断操作" at the upgrade question stops the start: no
// other database is opened in its place, and the file stays listed for the
// next start.
TEST_F(StartChoiceTest, StoppingAtTheUpgradeQuestionOpensNothing)
{
    const fs::path old = environment_.PathOf("old.fvd");
    MakeVersion3Database(old);
    Database("DB/Reference.fvd");
    lists_.OpenedDatabaseList().Add(old.string());
    prompts_.upgradeAnswer = false;

    EXPECT_EQ(OpenUserTables(), -1);
    EXPECT_EQ(prompts_.upgradeQuestions, std::vector<std::string>{old.string()});
    EXPECT_EQ(CurrentPath(), "");
    EXPECT_EQ(Entries(lists_.OpenedDatabaseList()), std::vector<std::string>{old.string()});
    EXPECT_EQ(ui_.questions, 0) << "no new database is offered either";
}

TEST_F(StartChoiceTest, NothingToOpenAsksForANewDatabase)
{
    struct Case {
        const char* label;
        bool createNew;
        bool templatePresent;
        bool chooseFile;
        int result;
        int fileDialogs;
    };
    const Case cases[] = {
        {"declined", false, true, true, -1, 0},
        {"file dialog cancelled", true, true, false, -1, 1},
        {"template missing", true, false, true, 0, 0},
        {"made and opened", true, true, true, 1, 1},
    };
    for (const Case& c : cases) {
        CSysManager manager;
        manager.SetOpenDatabasePrompts(&prompts_);
        CRecentDatabases lists;
        FakeStartUi ui;
        ui.createNew = c.createNew;
        const fs::path chosen = environment_.PathOf(std::string(c.label) + ".fvd");
        if (c.chooseFile)
            ui.chosenFile = chosen.string();
        const fs::path templatePath = environment_.PathOf("NewUserTab.fvt");
        if (!c.templatePresent)
            fs::rename(templatePath, environment_.PathOf("away.fvt"));

        EXPECT_EQ(CStartDatabaseChoice(manager, lists, ui).OpenUserTables(), c.result) << c.label;
        EXPECT_EQ(ui.questions, 1) << c.label;
        EXPECT_EQ(ui.fileDialogs, c.fileDialogs) << c.label;
        EXPECT_EQ(fs::exists(chosen), c.result == 1) << c.label;
        if (c.result == 1) {
            EXPECT_EQ(Entries(lists.RecentFileList()), std::vector<std::string>{chosen.string()}) << c.label;
            std::string opened;
            manager.GetDatabase()->GetFilePath(&opened);
            EXPECT_EQ(opened, chosen.string()) << c.label;
        }
        if (!c.templatePresent)
            fs::rename(environment_.PathOf("away.fvt"), templatePath);
    }
}

TEST_F(StartChoiceTest, NewDatabaseAtStartHasItsOwnIdentityAndDates)
{
    const fs::path chosen = Garbage("chosen.fvd");  // the dialog asked before this was chosen
    ui_.chosenFile = chosen.string();

    ASSERT_EQ(OpenUserTables(), 1);
    const auto tid = QueryText(chosen, "SELECT Content1 FROM Sysinfo WHERE SID='TID'");
    ASSERT_TRUE(tid);
    EXPECT_EQ(tid->size(), 38u);
    EXPECT_NE(QueryText(chosen, "SELECT Content1 FROM Sysinfo WHERE SID='TCreateTime'").value_or(""), "");
    // The template's folders carry today's date, not the template's.
    EXPECT_EQ(QueryText(chosen, "SELECT COUNT(*) FROM Folder WHERE FOID<100 AND CreateTime < julianday('now','-1 day') "
                                "- julianday('1899-12-30')"),
              "0");
    EXPECT_NE(QueryText(chosen, "SELECT COUNT(*) FROM Folder WHERE FOID<100"), "0");
}

TEST_F(StartChoiceTest, CommandLineDatabaseComesFirstUnlessItIsAnImportFile)
{
    const fs::path named = Database("named.fvd");
    const fs::path reference = Database("DB/Reference.fvd");
    const fs::path ris = Garbage("records.RIS");

    EXPECT_EQ(CStartDatabaseChoice(manager_, lists_, ui_).StartDatabase(ris.string()), 1);
    EXPECT_EQ(CurrentPath(), reference.string());

    EXPECT_EQ(CStartDatabaseChoice(manager_, lists_, ui_).StartDatabase(named.string()), 1);
    EXPECT_EQ(CurrentPath(), named.string());
    EXPECT_EQ(Entries(lists_.OpenedDatabaseList()), std::vector<std::string>{named.string()});
    EXPECT_EQ(lists_.RecentFileList()[0], named.string());

    // A named database that does not open falls back to the others.
    EXPECT_EQ(CStartDatabaseChoice(manager_, lists_, ui_).StartDatabase(Garbage("bad.fvd").string()), 1);
    EXPECT_EQ(CurrentPath(), named.string());

    for (const char* name : {"a.ral", "B.RaL", "c.ris", "x/y.RIS"})
        EXPECT_TRUE(IsImportFileName(name)) << name;
    for (const char* name : {".ris", "a.fvd", "ris", "a.risx", ""})
        EXPECT_FALSE(IsImportFileName(name)) << name;
}

TEST_F(StartChoiceTest, RecentFileCommandOpensOrDropsItsEntry)
{
    const fs::path good = Database("good.fvd");
    const fs::path newer = Database("newer.fvd");
    SetVersion(newer, "5.0");
    const fs::path missing = environment_.PathOf("missing.fvd");
    for (const fs::path& path : {good, newer, missing})
        lists_.RecentFileList().Add(path.string());
    CStartDatabaseChoice choice(manager_, lists_, ui_);
    const int first = CRecentDatabases::kFirstRecentFileCommand;

    // [missing, newer, good]
    choice.OnOpenRecentFile(first + 0);
    ASSERT_EQ(ui_.warnings.size(), 1u);
    EXPECT_EQ(ui_.warnings[0].first, "找不到数据库文件 '" + missing.string() + "'");
    EXPECT_EQ(ui_.warnings[0].second, "提示");
    EXPECT_EQ(Entries(lists_.RecentFileList()), (std::vector<std::string>{newer.string(), good.string()}));

    choice.OnOpenRecentFile(first + 0);
    EXPECT_EQ(CurrentPath(), "");
    EXPECT_EQ(Entries(lists_.RecentFileList()), (std::vector<std::string>{newer.string(), good.string()}));

    choice.OnOpenRecentFile(first + 1);
    EXPECT_EQ(CurrentPath(), good.string());
    EXPECT_EQ(Entries(lists_.RecentFileList()), (std::vector<std::string>{good.string(), newer.string()}));
    EXPECT_EQ(Entries(lists_.OpenedDatabaseList()), std::vector<std::string>{good.string()});

    // Commands past the list's entries do nothing.
    choice.OnOpenRecentFile(first + 9);
    choice.OnOpenRecentFile(CRecentDatabases::kLastRecentFileCommand + 1);
    EXPECT_EQ(ui_.warnings.size(), 1u);
}

TEST(RecentFileList, KeepsTheNewestFirstAndRoundTripsThroughTheProfile)
{
    Folivex::Test::TempProgramFolder folder;
    Folivex::Test::ScopedEnv profileDir("FOLIVEX_PROFILE_DIR", folder.Path().c_str());
    CRecentFileList list("Recent File List", "File%d", 3);
    list.Add("/d/a.fvd");
    list.Add("/d/b.fvd");
    list.Add("/d/c.fvd");
    list.Add("/d/a.fvd");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/d/a.fvd", "/d/c.fvd", "/d/b.fvd"}));
    list.Add("/d/x/../d.fvd");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/d/d.fvd", "/d/a.fvd", "/d/c.fvd"}));
    list.Add("relative.fvd");
    EXPECT_EQ(list[0], (fs::current_path() / "relative.fvd").string());
    list.Remove(0);

    Platform::Profile profile("Brambly", "Folivex 4.0");
    profile.WriteProfileString("Recent File List", "File9", "/stale.fvd");
    list.WriteList(profile);
    EXPECT_EQ(profile.GetProfileEntries("Recent File List"), (std::vector<std::string>{"File1", "File2"}));
    CRecentFileList reread("Recent File List", "File%d", 3);
    reread.ReadList(profile);
    EXPECT_EQ(Entries(reread), Entries(list));
}

} // namespace
