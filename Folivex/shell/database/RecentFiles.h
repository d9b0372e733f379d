#pragma once
// Lists of recently opened files kept in the registry profile, as the window
// library's recent-file list keeps them: a fixed number of places, the newest
// first, stored as "File1", "File2", ... in a section of their own. A list is
// read at start and written at exit, and the application's lists also as
// they change, so that a program that never reached its exit (killed, or
// crashed) starts on the database that was open.

#include "Platform/Profile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CRecentFileList {
public:
    // `entryFormat` names the entries by their 1-based place ("File%d").
    CRecentFileList(std::string section, std::string entryFormat, int size);

    int GetSize() const { return static_cast<int>(names_.size()); }
    // The entry at a 0-based place; empty for an unused or missing place.
    const std::string& operator[](int index) const;

    // Puts the file first (as a full path), moving it up when it is already
    // in the list; the last entry drops out of a full list.
    void Add(const std::string& path);
    // Removes the entry at the place; the later ones move up.
    void Remove(int index);

    void ReadList(const Platform::Profile& profile);
    // Replaces the section with the entries in use.
    void WriteList(Platform::Profile& profile) const;
    // Called after each Add and Remove.
    void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    std::string EntryName(int index) const;
    void Changed() const;

    std::string section_;
    std::string entryFormat_;
    std::vector<std::string> names_;
    std::function<void()> changed_;
};

// The application's two lists of databases.
class CRecentDatabases {
public:
    // The recent-file commands of the File menu, one per place of the
    // standard list; the menu resource and saved toolbars carry these ids.
    static constexpr int kFirstRecentFileCommand = 57616;
    static constexpr int kLastRecentFileCommand = 57631;
    // Places of the standard list; the command range leaves room for 16.
    static constexpr int kRecentFileCount = 10;

    CRecentDatabases();
    // The lists written through (KeepWritten) are this object's own.
    CRecentDatabases(const CRecentDatabases&) = delete;
    CRecentDatabases& operator=(const CRecentDatabases&) = delete;

    // The database opened last ("Opened DB List", one place).
    CRecentFileList& OpenedDatabaseList() { return opened_; }
    // The standard recent-file list of the File menu (ten places).
    CRecentFileList& RecentFileList() { return recent_; }

    void Read(const Platform::Profile& profile);
    void Write(Platform::Profile& profile) const;
    // From now on every change of either list is written to `profile` at
    // once.
    void KeepWritten(Platform::Profile profile);

private:
    CRecentFileList opened_;
    CRecentFileList recent_;
    std::optional<Platform::Profile> store_;
};

// The process's lists, read at start-up and written at exit by the
// application object.
CRecentDatabases& GetRecentDatabases();
