#pragma once
// What the main frame does with the file that a second start of the program
// handed over (WM_OPEN_HANDED_FILE): a ".ris" or ".ral" file is imported, any
// other name is refused, so that a second start never switches the open
// database under the user.

#include "Folivex/shell/startup/SingleInstance.h"

#include <optional>
#include <string>
#include <string_view>

// Shown in an information box captioned "消息" for a name that is not
// imported.
inline constexpr const char* kHandedFileRefused = "Folivex已经运行，请从菜单中打开数据库。";

// The main frame's part: the import asks the user for the target folder.
class IHandedFileTarget {
public:
    virtual ~IHandedFileTarget() = default;
    // Imports the file with the import filter of that id.
    virtual void ImportHandedFile(const std::string& fileName, std::string_view filterId) = 0;
    // Shows the refusal.
    virtual void RefuseHandedFile(const std::string& message) = 0;
};

// The import filter for a handed name: longer than four characters and
// ending in ".ris" or ".ral", letter case ignored; nothing for any other.
std::optional<std::string_view> HandedFileFilter(const std::string& fileName);

// Reads the name from the mapping and lets the target import or refuse it.
void OnOpenHandedFile(const CSingleInstance& instance, IHandedFileTarget& target);
