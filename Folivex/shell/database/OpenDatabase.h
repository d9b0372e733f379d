#pragma once
// The application's way to open a database (CFolivexApp::OpenDatabase): the
// system manager opens it, and a database that opened is remembered as the
// one opened last and first in the recent-file list.

#include "Folivex/core/SysManager.h"
#include "Folivex/shell/database/RecentFiles.h"

#include <string>

// What the user is told of a database file that did not open where the
// open itself said nothing: "不是文献数据库：<path>" for a file that is no
// database, else "无法打开数据库文件：<path>" (caption "错误").
std::string UnopenedDatabaseText(const std::string& path);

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
