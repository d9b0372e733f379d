#pragma once
// Making a new literature database file from the template "NewUserTab.fvt"
// that ships beside the program, and what the new-database dialog tells the
// user about the file it is about to make.

#include <string>

// Makes `target` a new database: a copy of the template with an identity of
// its own ("TID", "TCreateTime"), the remark (may be empty) on the root
// folder and the template's built-in folders dated now. The file is made
// beside the target under another name and takes the target's place only
// when it is complete, so a failure leaves neither a half-made database nor
// a changed target. Throws CComError.
void MakeNewDatabase(const std::string& templatePath, const std::string& target, const std::string& remark);

// The question to ask before an existing file at `path` is replaced: one
// for a database that holds folders, another for a file the engine cannot
// open as a database; empty when there is no file or it is an empty
// database.
std::string OverwriteQuestion(const std::string& path);

// The reminder that the database keeps its attachments in a folder beside
// it ("lab.FVD": "lab_mdb"). The file's name loses its last four characters,
// the length of the ".fvd" that the dialog adds.
std::string AttachmentFolderReminder(const std::string& path);

// The database file the path box names: its text without the blanks around
// it, with ".FVD" added when the name has no extension of its own (as the
// save-file dialog adds it). Empty when the text names no full path: the
// dialog has no folder to put a bare name in.
std::string DatabaseFilePath(const std::string& typed);

// What the save-file dialog proposes: the folder and name of the file the
// path box names, or the name "新建数据库.FVD" (in the dialog's own folder)
// when it names none. Never a pattern such as "*.FVD", which the toolkit's
// dialog shows as the name to save under.
struct ProposedDatabaseFile {
    std::string folder;
    std::string name;
};
ProposedDatabaseFile ProposeDatabaseFile(const std::string& typed);
