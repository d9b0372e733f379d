#pragma once
// The application's way to open a database (CFolivexApp::OpenDatabase): the
// system manager opens it, and a database that opened is remembered as the
// one opened last and first in the recent-file list.

#include "Folivex/core/SysManager.h"
#include "Folivex/shell/database/RecentFiles.h"

#include <string>

class CAppDatabaseOpener {
public:
    CAppDatabaseOpener(CSysManager& sysManager, CRecentDatabases& lists) : sysManager_(sysManager), lists_(lists) {}

    // 1 opened and current; 0 for every other outcome (refused, cancelled,
    // failed).
    int OpenDatabase(const std::string& path);

private:
    CSysManager& sysManager_;
    CRecentDatabases& lists_;
};
