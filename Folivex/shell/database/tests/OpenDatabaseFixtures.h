#pragma once
// Databases, prompts and windows for the tests of opening databases: real
// files made from the build's template or the version-3 schema, read back
// straight through SQLite so that a check does not go through the code it
// checks.

#include "Folivex/core/SysManager.h"
#include "Folivex/core/SysManagerOpen.h"
#include "Platform/WindowMessages.h"
#include "tests/support/TempProgramFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OpenDatabaseTest {

// A new database of the current schema, made from the build's template.
void MakeVersion4Database(const std::filesystem::path& path);
// A database as version 3 left it (data/schema/UserTab-v3.sql): two
// records with a note, in the old schema.
void MakeVersion3Database(const std::filesystem::path& path);

// A database whose first page (and so its schema) reads well while the root
// page of the literature table holds garbage: only reading the records or
// SQLite's quick check finds the damage.
void MakeDamagedDatabase(const std::filesystem::path& path);

// Runs SQL on the file through SQLite itself.
void ExecSql(const std::filesystem::path& path, const std::string& sql);
// The first column of the first row; nullopt when there is no row.
std::optional<std::string> QueryText(const std::filesystem::path& path, const std::string& sql);
// Every schema object (type, name, SQL) and every named value of the file,
// in a fixed order: equal before and after means nothing was changed.
std::string DumpSchemaAndNamedValues(const std::filesystem::path& path);

// Sets or (nullopt) deletes the named value "Version".
void SetVersion(const std::filesystem::path& path, const std::optional<std::string>& version);

// Answers of the open routine's dialogs, and a record of what was asked.
class FakePrompts : public IOpenDatabasePrompts {
public:
    // Typed into the password dialog, one per try; the dialog gives up after
    // three wrong ones or when the list runs out (the user cancels).
    std::vector<std::string> passwords;
    bool upgradeAnswer = true;

    int passwordDialogs = 0;
    std::vector<PasswordTry> tries;
    std::vector<std::string> upgradeQuestions;
    std::vector<std::pair<std::string, std::string>> warnings;

    bool AskPassword(const std::function<PasswordTry(const std::string&)>& tryPassword) override;
    bool ConfirmUpgrade(const std::string& path) override;
    void ShowWarning(const std::string& text, const std::string& caption) override;
};

// A window registered under a number, answering one message.
class FakeWindow : public Platform::MessageTarget {
public:
    FakeWindow(int number, UINT message, LRESULT answer);
    ~FakeWindow() override;

    int asked = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int number_;
    UINT message_;
    LRESULT answer_;
};

// Counts the system manager's database listeners' calls.
class ListenerCounter {
public:
    explicit ListenerCounter(CSysManager& manager);
    ~ListenerCounter();

    void OnOpened(IUserTable*) { ++opened; }
    void OnClosing(IUserTable*) { ++closing; }

    int opened = 0;
    int closing = 0;

private:
    CSysManager& manager_;
    const Acf::DelegateImplBase* openedNode_;
    const Acf::DelegateImplBase* closingNode_;
};

// A program folder of the test's own with the template, the profile and the
// shared settings in it, and window messages working without a display.
class OpenDatabaseEnvironment {
public:
    OpenDatabaseEnvironment();
    ~OpenDatabaseEnvironment();

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    std::filesystem::path PathOf(const std::string& name) const { return folder_.Path() / name; }
    // The profile value HistoryDB/<tid>, empty when unset.
    std::string HistoryEntry(const std::string& tid) const;

private:
    Folivex::Test::TempProgramFolder folder_;
    Folivex::Test::ScopedEnv profile_;
    Folivex::Test::ScopedEnv settings_;
    bool ownsWx_ = false;
};

} // namespace OpenDatabaseTest
