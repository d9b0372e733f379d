#pragma once
// The names the folder tree makes for folders: a free name for a new folder,
// for a copy beside a folder of the same name, and for an item put back
// among siblings. A name is free when no sibling caption equals it exactly
// (letter case counts).
//
// Each maker tries a bounded number of candidates; when every one is taken
// it answers nothing rather than a name that is not free, and the caller
// refuses the operation.

#include "FolIO/FolderTree.h"

#include <optional>
#include <string>
#include <vector>

// "新分类", then "新分类1" ... "新分类99999".
std::optional<std::string> MakeNewFolderName(const std::vector<std::string>& siblings);
// The name itself, then "复件 " + name, then "复件1" + name ... "复件99999" + name.
std::optional<std::string> MakeCopyName(const std::vector<std::string>& siblings, const std::string& name);
// The base itself, then base + "1" ... base + "100000".
std::optional<std::string> MakeUniqueName(const std::string& base, const std::vector<std::string>& names);

// A label the user typed, with blanks cut at both ends.
std::string TrimFolderName(const std::string& text);
// The label edit's limit, in characters: the engine's.
inline constexpr int kFolderNameLimit = FolIO::kFolderNameLimit;
