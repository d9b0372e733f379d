#include "Folivex/shell/database/OpenDatabase.h"

#include "FolIO/DatabaseFileCheck.h"
#include "Folivex/core/SysManagerOpen.h"

#include <filesystem>

std::string UnopenedDatabaseText(const std::string& path)
{
    std::error_code error;
    const bool foreign = std::filesystem::is_regular_file(std::filesystem::u8path(path), error)
                         && CDatabaseFileCheck::Examine(path).kind == DatabaseFileState::kNotDatabase;
    return foreign ? "不是文献数据库：" + path : "无法打开数据库文件：" + path;
}

int CAppDatabaseOpener::OpenDatabase(const std::string& path)
{
    const int opened = sysManager_.OpenDatabase(path);
    if (opened == 0) {
        // The system manager says nothing of a failure, for the start-up's
        // sake, which moves on to the next database; a file the user named
        // is one the user must hear about.
        if (IOpenDatabasePrompts* prompts = sysManager_.GetOpenDatabasePrompts())
            prompts->ShowWarning(UnopenedDatabaseText(path), "错误");
    }
    if (opened != 1)
        return 0;
    lists_.RecentFileList().Add(path);
    lists_.OpenedDatabaseList().Add(path);
    return 1;
}
