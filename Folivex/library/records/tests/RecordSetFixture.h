#pragma once
// A literature database of its own for each test of the record set, a record
// set over it, and stand-ins for the windows it talks to: the list, the
// literature panel (window 28), the folder tree (window 17) and a window
// waiting for a load.

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/library/records/LIRecords.h"
#include "Platform/WindowMessages.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LibraryTest {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Keeps every message it gets.
class MessageLog : public Platform::MessageTarget {
public:
    std::vector<Message> received;

    std::vector<Message> Of(UINT message) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Column name -> value of a new record.
using Columns = std::map<std::string, Variant>;
using Ids = std::vector<std::int32_t>;

// The ids in ascending order, for comparing sets of rows.
inline Ids Sorted(Ids ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

class RecordSetFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    SqlConnection Sql() const;
    std::string Scalar(const std::string& sql) const;
    // A record with those columns (a "Note" entry becomes its note) filed
    // into the folder; its LIID.
    std::int32_t AddRecord(std::int32_t folder, const Columns& columns = {}) const;
    // `count` records titled "记录 n" in the folder, in one transaction.
    Ids AddRecords(std::int32_t folder, int count) const;
    void File(std::int32_t liid, std::int32_t folder) const;
    void Attach(std::int32_t liid, std::int32_t tag) const;
    void Label(std::int32_t liid, const std::string& title) const;
    std::int32_t AddFolder(std::int32_t parent, const std::string& name) const;

    // Runs posted messages until the record set has announced the end of
    // its present load (a hang fails by the watchdog).
    void WaitForLoad();
    // Runs posted messages until the waiting window has heard `count` ends
    // of loads (WM_SEARCH_COUNT) or a minute has passed.
    void WaitForSearchCounts(std::size_t count);
    // Runs the posted messages there are.
    static void Pump();
    // The LIIDs of the current list, in its order.
    Ids Shown() const;
    // The LIIDs of a category's list; the current category stays.
    Ids Category(int category);
    // The posts WM_LIST_COUNT_CHANGED of one load with that lParam.
    int ListPosts(std::uint64_t generation, LPARAM lParam) const;

    Folivex::Test::TempProgramFolder home;
    CComPtr<IUserTable> db;
    MessageLog listWindow;
    MessageLog panel;
    MessageLog tree;
    MessageLog waiter;
    std::unique_ptr<CLIRecords> records;
};

} // namespace LibraryTest
