#pragma once
// Data files of the program folder are named the way the program has always
// named them ("XSLT\guide\html.html", "face\Banner.bmp"), on a file system
// that once ignored case. The shipped folders are spelt one way only
// ("Xslt", "Face"), so a name is matched folder by folder without regard to
// ASCII case when it is not found as written.

#include <filesystem>
#include <string_view>

// The file or folder below the program folder that the relative name
// (backslashes or slashes) means: the name as written when it exists, else
// the first entry of each folder that matches it without regard to case,
// else the name as written (which then does not exist).
std::filesystem::path FindProgramFile(std::string_view relative);

// The same below any folder.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, std::string_view relative);

// Whether the file is a program this system can start: an executable file,
// not a folder.
bool IsProgramFile(const std::filesystem::path& path);

// Whether the file lies below the folder once links and ".." are resolved:
// a name read from a settings file may point anywhere.
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);
