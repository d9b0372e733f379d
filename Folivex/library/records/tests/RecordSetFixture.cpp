/*
 * Gives a test a database file of its own, a record set reading from it, and logging windows in
 * place of the real ones. SetUp builds these in that order and TearDown takes the record set away
 * first. The helpers write rows with plain SQL over the same database object, so a test fills the
 * tables and then asks for a load. Results come back as posted messages, which reach the logs only
 * while messages are being dispatched; the waiting methods therefore pump and then look in the
 * logs. The logs grow during a test unless it clears them.
 */
#include "Folivex/library/records/tests/RecordSetFixture.h"

#include "FolIO/tests/SqlFixtures.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/ClassRegistry.h"
#include "tests/support/WaitDeadline.h"

#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <thread>

namespace LibraryTest {

// Returns copies in order of arrival, so the result stays valid while further messages come in.
std::vector<Message> MessageLog::Of(UINT message) const
{
    std::vector<Message> found;
    for (const Message& m : received)
        if (m.message == message)
            found.push_back(m);
    return found;
}

LRESULT MessageLog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back({message, wParam, lParam});
    return 0;
}

void RecordSetFixture::SetUpTestSuite() { ASSERT_TRUE(wxInitialize()); }

void RecordSetFixture::TearDownTestSuite() { wxUninitialize(); }

void RecordSetFixture::SetUp()
{
    // Runs events that an earlier test left pending before anything of this test exists.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    const auto path = home.Path() / "DB" / "文献库.fvd";
    std::filesystem::create_directories(path.parent_path());
    FolIO::Test::MakeTemplateDatabase(path);
    ASSERT_EQ(CreateInstance(CLSID_UserTable, &db), S_OK);
    ASSERT_EQ(db->Open(path.string(), ""), S_OK);
    RegisterWindow(WindowNumbers::LiteratureDlg, panel.GetSafeHwnd());
    RegisterWindow(WindowNumbers::LIFolderView, tree.GetSafeHwnd());
    // The record set gets a function and not the pointer, so it asks for the fixture's present
    // database whenever it needs one.
    records = std::make_unique<CLIRecords>([this] { return db; });
    records->SetListWindow(listWindow.GetSafeHwnd());
}

void RecordSetFixture::TearDown()
{
    // The record set goes first. What it had posted is then dispatched while the logging windows,
    // which are members of the fixture, still exist.
    records.reset();
    Platform::DispatchPendingMessages();
    Platform::RestartMessageQueue();
}

SqlConnection RecordSetFixture::Sql() const
{
    CComPtr<IUnknown> connection;
    ThrowIfFailed(db->GetConnection(&connection));
    return SqlConnection(connection.Get());
}

std::string RecordSetFixture::Scalar(const std::string& sql) const { return Sql().Scalar(sql); }

std::int32_t RecordSetFixture::AddRecord(std::int32_t folder, const Columns& columns) const
{
    const SqlConnection sql = Sql();
    std::string names;
    std::string marks;
    SqlParams values;
    std::optional<Variant> note;
    // Builds two lists side by side: Title and ISSN become "ISSN,Title" and "?,?", in the sorted
    // order of the map, with the values in the same order. The names go into the SQL as they are,
    // so they must be real column names. A note lives in a table of its own and is held back until
    // the record has an id.
    for (const auto& [name, value] : columns) {
        if (name == "Note") {
            note = value;
            continue;
        }
        names += (names.empty() ? "" : ",") + name;
        marks += marks.empty() ? "?" : ",?";
        values.push_back(value);
    }
    // An INSERT with an empty column list is not valid in SQLite, so a record without columns
    // needs this form.
    if (names.empty())
        sql.Execute("INSERT INTO Literature DEFAULT VALUES");
    else
        sql.Execute("INSERT INTO Literature(" + names + ") VALUES(" + marks + ")", values);
    // Read before the note is inserted, because that insert replaces the last id.
    const auto liid = static_cast<std::int32_t>(sql.LastInsertId());
    if (note) {
        sql.Execute("INSERT INTO Note(LIID,Content) VALUES(?,?)", {Variant(liid), *note});
        // Here the last id is that of the note just added, and it links the record back to its
        // note.
        sql.Execute("UPDATE Literature SET NOID=? WHERE LIID=?", {Variant(sql.LastInsertId()), Variant(liid)});
    }
    // Folder 0 leaves the record unfiled.
    if (folder)
        File(liid, folder);
    return liid;
}

Ids RecordSetFixture::AddRecords(std::int32_t folder, int count) const
{
    const SqlConnection sql = Sql();
    // One transaction spares a commit for each insert, which matters for the tests that add 20000
    // records.
    SqlTransaction transaction(sql);
    Ids ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(AddRecord(folder, {{"Title", Variant("记录 " + std::to_string(i))}}));
    transaction.Commit();
    return ids;
}

void RecordSetFixture::File(std::int32_t liid, std::int32_t folder) const
{
    Sql().Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(?,?)", {Variant(folder), Variant(liid)});
}

void RecordSetFixture::Attach(std::int32_t liid, std::int32_t tag) const
{
    Sql().Execute("INSERT INTO Adjunct(TableID,LIID,Title,Tag) VALUES(1,?,'附件',?)", {Variant(liid), Variant(tag)});
}

void RecordSetFixture::Label(std::int32_t liid, const std::string& title) const
{
    const SqlConnection sql = Sql();
    // A title that already has a label is used again, so two records with the same label share one
    // ClassLabel row. An empty answer means there is none yet.
    std::string clid = sql.Scalar("SELECT CLID FROM ClassLabel WHERE Title=?", {Variant(title)});
    if (clid.empty()) {
        sql.Execute("INSERT INTO ClassLabel(Title,LabelIndex) VALUES(?,0)", {Variant(title)});
        clid = std::to_string(sql.LastInsertId());
    }
    sql.Execute("INSERT INTO ClassLabelNexus(CLID,LIID) VALUES(?,?)", {Variant(clid), Variant(liid)});
}

std::int32_t RecordSetFixture::AddFolder(std::int32_t parent, const std::string& name) const
{
    const SqlConnection sql = Sql();
    sql.Execute("INSERT INTO Folder(Name,ParentID) VALUES(?,?)", {Variant(name), Variant(parent)});
    return static_cast<std::int32_t>(sql.LastInsertId());
}

void RecordSetFixture::Pump() { Platform::DispatchPendingMessages(); }

void RecordSetFixture::WaitForLoad()
{
    const bool ended = Folivex::Test::PollUntil([&] {
        Pump();
        // Asked anew in each round, so the wait follows a load that replaces another one. An end
        // message left from an older load does not match.
        const std::uint64_t generation = records->GetLoadGeneration();
        for (const Message& m : listWindow.Of(WM_LIST_COUNT_CHANGED))
            if (m.wParam == generation && m.lParam == 1)
                return true;
        return false;
    });
    if (!ended)
        ADD_FAILURE() << "the load did not end: " << records->GetShownCount() << " rows shown";
}

void RecordSetFixture::WaitForSearchCounts(std::size_t count)
{
    if (!Folivex::Test::PollUntil([&] {
            Pump();
            // Counts everything since the log was last cleared, not since this call: a test
            // waiting for its second load asks for 2.
            return waiter.Of(WM_SEARCH_COUNT).size() >= count;
        }))
        ADD_FAILURE() << waiter.Of(WM_SEARCH_COUNT).size() << " of " << count << " search counts came";
}

Ids RecordSetFixture::Shown() const
{
    Ids ids;
    for (int i = 0; i < records->GetShownCount(); ++i)
        ids.push_back(records->GetRecordId(i));
    return ids;
}

Ids RecordSetFixture::Category(int category)
{
    const int current = records->GetCurrentCategory();
    // The list is read through the current category, so the category is switched for the reading
    // and put back afterwards.
    records->SelectCategory(category);
    Ids ids = Shown();
    records->SelectCategory(current);
    return ids;
}

int RecordSetFixture::ListPosts(std::uint64_t generation, LPARAM lParam) const
{
    int count = 0;
    for (const Message& m : listWindow.Of(WM_LIST_COUNT_CHANGED))
        if (m.wParam == generation && m.lParam == lParam)
            ++count;
    return count;
}

} // namespace LibraryTest
