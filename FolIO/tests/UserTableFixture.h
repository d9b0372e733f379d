#pragma once
// A literature database of its own for each test: a copy of the build's
// template "NewUserTab.fvt" in a temporary program folder, opened through
// the class registry the way callers create it.

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace FolIO::Test {

using IdVector = std::vector<std::int32_t>;

class UserTableFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // A new, unopened database object from the class registry.
    static CComPtr<IUserTable> NewDatabaseObject();

    CComPtr<ILIFolder> Folder(std::int32_t id) const;
    std::int32_t AddFolder(std::int32_t parent, const std::string& name) const;
    // A saved record with that title in `folder`; its LIID.
    std::int32_t NewRecord(std::int32_t folder, const std::string& title) const;
    CComPtr<ILIRecord> Record(std::int32_t liid) const;
    bool RecordExists(std::int32_t liid) const;
    // The records directly in a folder, by LIID.
    IdVector RecordsIn(std::int32_t folder) const;
    // The folders that hold a record (GetRecordFolders), recycle bin last.
    IdVector FoldersOf(std::int32_t liid) const;
    // The first column of the first row of a query, as text.
    std::string Scalar(const std::string& sql) const;
    // The elements of an IUnknownCollection asked for T.
    template<class T>
    static std::vector<CComPtr<T>> Elements(IUnknownCollection* collection)
    {
        std::vector<CComPtr<T>> items;
        std::int32_t count = 0;
        EXPECT_EQ(collection->get_Count(&count), S_OK);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<IUnknown> item;
            EXPECT_EQ(collection->get_Item(i, &item), S_OK);
            items.push_back(item.QueryInterface<T>());
        }
        return items;
    }
    static IdVector Ids(ILIRecordCollection* records);

    Folivex::Test::TempProgramFolder home;
    std::filesystem::path databasePath;
    CComPtr<IUserTable> db;
};

} // namespace FolIO::Test
