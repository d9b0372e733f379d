#pragma once
// A literature database and an import manager of their own for each test:
// the database is a copy of the build's template in a temporary program
// folder, the manager knows the build's literature types and looks for
// plug-ins in that folder's "Plugins".

#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginTask.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace FolIO::Test {

// The test plug-in's id and its fixed records' titles.
inline constexpr const char* kTestPluginId = "{ACF716F1-F73F-465E-B090-E0C98364D936}";

class ImportFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // A task for a filter or plug-in id (VT_EMPTY: none) on the database.
    CComPtr<IPluginTask> Task(const Variant& what) const;
    // A task that reads `text` with the filter of `filterId`.
    CComPtr<IPluginTask> TextTask(const char* filterId, const std::string& text) const;
    CComPtr<ILIFolder> Folder(std::int32_t id) const;
    std::int32_t AddFolder(std::int32_t parent, const std::string& name) const;
    // The first column of the first row, as text.
    std::string Scalar(const std::string& sql) const;
    // The titles of the records directly in a folder, in LIID order.
    std::vector<std::string> Titles(std::int32_t folder) const;
    // Everything an import can change, as one text to compare before and
    // after: row counts, the highest LIID, "LastImportIDs", the attachment
    // folder's files.
    std::string Snapshot() const;
    // Puts the build's test plug-in libraries into the program folder.
    void InstallTestPlugins() const;

    static std::filesystem::path Corpus(const std::string& relative);

    Folivex::Test::TempProgramFolder home;
    std::filesystem::path databasePath;
    CComPtr<IUserTable> db;
    CComPtr<IImportManage> manage;
};

} // namespace FolIO::Test
