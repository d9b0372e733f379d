#include "Folivex/shell/database/OpenDatabase.h"

int CAppDatabaseOpener::OpenDatabase(const std::string& path)
{
    if (sysManager_.OpenDatabase(path) != 1)
        return 0;
    lists_.RecentFileList().Add(path);
    lists_.OpenedDatabaseList().Add(path);
    return 1;
}
