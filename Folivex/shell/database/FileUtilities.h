#pragma once
// Small helpers of the application module that other parts of the program
// call: the digest and version of a file, the language of the installation,
// the start of the portal program and the copy of a folder tree.

#include <cstdint>
#include <string>

#include "SRC/Md5.h"  // GetFileMD5

// The version of one of this installation's program files ("4.0.0.0"):
// the running program and every program or library in the program folder.
// Files here carry no version resource, so any other file gives the empty
// text, as a file without one does.
std::string GetFileVersionString(const std::string& fileName);

// The language id of the installation (2052 Chinese, PRC; 1033 English,
// US; ...): from the system's default locale ("/etc/default/locale"), else
// the locale of the environment. A language without an id of its own counts
// as English (US).
std::uint16_t GetInstallLanguage();

// Starts the portal program "DawnLeaflet.exe" of the program folder when it
// is there; false when it is missing or cannot be started.
bool StartSiblingProgram();

// Copies the folder `source` with its files and subfolders into `target`
// (made when missing; existing files are replaced). False when either name is
// empty, the source cannot be listed or any entry fails to copy; what was
// copied before stays. Only plain files and folders are copied: a link or a
// special file makes the copy fail rather than be followed.
bool CopyFolderTree(const std::string& source, const std::string& target);

// Whether two names reach the same folder.
bool IsSameFolder(const std::string& a, const std::string& b);

// The backup before an upgrade: copies the database file into `folder`
// through SQLite's online backup, so that records still in its "-wal" file
// go with it
// (replacing a file of its name there) and then its attachment folder
// ("lab.fvd": "lab_mdb" beside it) to the same name below `folder`. A
// database without an attachment folder has only its file to copy. False
// when anything could not be copied.
bool BackupDatabaseFiles(const std::string& databasePath, const std::string& folder);
