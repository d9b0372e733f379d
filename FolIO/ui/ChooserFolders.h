#pragma once
// The folders the folder chooser offers: the database's root (under its
// title) with every folder below it in the engine's order, except the
// recycle bin and what lies in it, which nothing is chosen into.

#include <cstdint>
#include <string>
#include <vector>

struct IUserTable;

namespace FolIO {

struct ChooserFolder {
    std::int32_t id = 0;
    std::string name;
    std::vector<ChooserFolder> children;
};

// A failing engine call throws CComError.
ChooserFolder ReadChooserFolders(IUserTable* database);

// Whether the user may confirm a folder under the chooser's options: the
// root only with kChooserAllowRoot.
bool CanChooseFolder(std::int32_t id, std::int32_t options);

} // namespace FolIO
