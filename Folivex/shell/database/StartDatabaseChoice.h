#pragma once
// Which database the program opens at start, and the recent-file commands.
//
// At start: a database named on the command line; else the database opened
// last; else the recent-file list, newest first; else the default database
// "DB\Reference.fvd"; else, when the user agrees, a new database from the
// template. An entry that does not open is dropped from its list, so a
// database that went away is not tried again at every start; when the
// database opened last is the one that does not open, the user is told why.

#include "Folivex/core/SysManager.h"
#include "Folivex/shell/database/RecentFiles.h"

#include <string>

// What the start choice and the recent-file commands ask the user.
struct IStartChoiceUi {
    virtual ~IStartChoiceUi() = default;

    // "无法打开历史数据库，是否新建一个新的数据库？"; true for Yes.
    virtual bool AskCreateNewDatabase() = 0;
    // A save-file dialog for the new database; empty when cancelled. The
    // dialog asks before it lets the user choose an existing file.
    virtual std::string ChooseNewDatabaseFile() = 0;
    // A warning box over the main window.
    virtual void ShowWarning(const std::string& text, const std::string& caption) = 0;
};

// True for a file that the command line hands over for import (".ral",
// ".ris", in any letter case) rather than as a database.
bool IsImportFileName(const std::string& name);

class CStartDatabaseChoice {
public:
    enum Result : int {
        kFailed = 0,
        kOpened = 1,
        kDeclined = -1,
    };

    CStartDatabaseChoice(CSysManager& sysManager, CRecentDatabases& lists, IStartChoiceUi& ui)
        : sysManager_(sysManager), lists_(lists), ui_(ui)
    {
    }

    // The database at start: `commandLineFile` (may be empty) first unless it
    // is an import file, else OpenUserTables.
    int StartDatabase(const std::string& commandLineFile);
    // The choice without a command line; 1 opened, 0 failed (no template, or
    // it could not be copied), -1 the user declined.
    int OpenUserTables();
    // A recent-file command (57616 to 57631): opens that entry, or says that
    // its file is missing and drops it.
    void OnOpenRecentFile(int commandId);

private:
    int ChooseDatabase();
    // `sayWhy`: an entry that does not open is said before it is dropped.
    int OpenFirstEntries(CRecentFileList& list, bool sayWhy);
    int CreateNewDatabase();

    CSysManager& sysManager_;
    CRecentDatabases& lists_;
    IStartChoiceUi& ui_;
};
