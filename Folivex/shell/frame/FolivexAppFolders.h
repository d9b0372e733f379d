#pragma once
// The folders of the user's own that a start cannot go without: the data
// folder (the databases and their attachment folders) and the settings
// folder (the settings and history). Each is made when missing (a fresh
// home has neither) and must take files.

#include <filesystem>
#include <string>

namespace FolivexAppFolders {

// Why the start must end, in the user's language, with the folder that
// cannot be used named and the system's cause; empty when both can be used.
// The data folder is looked at first.
std::string StartFolderProblem(const std::filesystem::path& dataFolder, const std::filesystem::path& settingsFolder);

}  // namespace FolivexAppFolders
