// The SQL layer as its callers use it: statements, values, record sets, row
// call-backs, parameters, transactions, the worker connection, interrupts
// and files that are not databases.

#include "FolIO/DatabaseFileCheck.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/SqlDatabase.h"
#include "FolIO/tests/SqlFixtures.h"
#include "Platform/ClassRegistry.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <future>
#include <thread>

using FolIO::Test::FileBytes;
using FolIO::Test::MakeDatabaseFromSql;
using FolIO::Test::OpenSqlDatabase;

namespace {

// Both rows leave Born, Score, Data and Big as NULL, and their ids are 1 and 2, so the next insert
// gets 3. The declared column types matter: the record set chooses its value types by them.
constexpr const char* kSchema = "CREATE TABLE Item(ID integer primary key autoincrement, Name text, "
                                "Born datetime, Score real, Data blob, Big integer);"
                                "INSERT INTO Item(Name) VALUES('one');"
                                "INSERT INTO Item(Name) VALUES('two');";

// Gives each test a database file of its own with the two rows of kSchema and one open connection
// to it. Tests may therefore drop the table or close the connection without disturbing each other.
class SqlDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = folder_.Path() / "test.fvd";
        MakeDatabaseFromSql(path_, kSchema);
        db_ = OpenSqlDatabase(path_);
    }

    std::string Scalar(const std::string& sql, const SqlParams& params = {})
    {
        std::string value;
        EXPECT_EQ(db_->ExecuteScalar(sql, params, &value), S_OK) << sql;
        return value;
    }

    // Shows the whole table as one text, such as "one,two", for checks after a change. The inner
    // query fixes the order by ID, because group_concat by itself promises none.
    std::string Names() { return Scalar("SELECT group_concat(Name, ',') FROM (SELECT Name FROM Item ORDER BY ID)"); }

    // The description a failing call left, as the COM error carries it.
    static std::string ErrorText(HRESULT hr)
    {
        // A success code does not throw, so the function then falls through to an empty text.
        try {
            ThrowIfFailed(hr, ISqlDatabase::kIID);
        } catch (const CComError& error) {
            return error.Description();
        }
        return {};
    }

    // Members are destroyed in reverse order, so the fixture gives up its connection before the
    // folder with the file goes.
    Folivex::Test::TempProgramFolder folder_;
    std::filesystem::path path_;
    CComPtr<ISqlDatabase> db_;
};

TEST_F(SqlDatabaseTest, TextOfSeveralStatementsRunsWholeOrNotAtAll)
{
    struct Case {
        const char* label;
        const char* sql;
        bool succeeds;
        const char* names;
    };
    // A semicolon within quotes or after a comment mark must not split the text. In the failing
    // case the first insert has already run when Nope is missed, so it must be undone, and the
    // third statement must not run. In the last case the text brings its own transaction, which
    // must not clash with the one that makes the text run as a whole.
    const Case cases[] = {
        {"all statements run", "INSERT INTO Item(Name) VALUES('a');INSERT INTO Item(Name) VALUES('b');", true,
         "one,two,a,b"},
        {"semicolon inside a text", "INSERT INTO Item(Name) VALUES('a;b');  -- done;\n", true, "one,two,a;b"},
        {"failure in the middle undoes the first", "INSERT INTO Item(Name) VALUES('a');INSERT INTO Nope VALUES(1);"
                                                   "INSERT INTO Item(Name) VALUES('b');",
         false, "one,two"},
        {"transaction statements in the text", "begin transaction;UPDATE Item SET Name='x' WHERE ID=1;"
                                               "commit transaction;",
         true, "x,two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts back the starting rows with explicit ids. With autoincrement a deleted id is not
        // given out again, so without them the last case would find no row with ID 1.
        ASSERT_EQ(db_->Execute("DELETE FROM Item;INSERT INTO Item(ID,Name) VALUES(1,'one'),(2,'two');"), S_OK);
        EXPECT_EQ(SUCCEEDED(db_->Execute(c.sql)), c.succeeds);
        EXPECT_EQ(Names(), c.names);
    }
}

TEST_F(SqlDatabaseTest, FailingStatementGivesSqliteMessage)
{
    const HRESULT hr = db_->Execute("SELECT * FROM Nope");
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_NE(ErrorText(hr).find("no such table: Nope"), std::string::npos);
}

TEST_F(SqlDatabaseTest, ScalarGivesFirstValueAsText)
{
    // Scalar also checks for S_OK, so a query without a row and a NULL value both count as
    // success. The last text shows that one closing semicolon does not make a second statement.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Item"), "2");
    EXPECT_EQ(Scalar("SELECT Name FROM Item WHERE ID=99"), "");
    EXPECT_EQ(Scalar("SELECT Born FROM Item WHERE ID=1"), "");
    EXPECT_EQ(Scalar("SELECT 0.5;"), "0.5");
}

TEST_F(SqlDatabaseTest, SingleStatementOperationsRefuseASecondStatement)
{
    // If the text were run whole, the DELETE would empty the table. The final count of 2 shows
    // that a refused text has no effect, whichever of the three calls got it.
    const std::string sql = "SELECT Name FROM Item; DELETE FROM Item";
    std::string value;
    EXPECT_EQ(db_->ExecuteScalar(sql, &value), E_INVALIDARG);
    CComPtr<ISqlRecordset> recordset;
    EXPECT_EQ(db_->Query(sql, &recordset), E_INVALIDARG);
    const SqlRowCallback any = [](void*, int, const char* const*, const int*) { return 1; };
    EXPECT_EQ(db_->ExecuteForEach(sql, any, nullptr), E_INVALIDARG);
    EXPECT_EQ(Scalar("SELECT count(*) FROM Item"), "2");
}

TEST_F(SqlDatabaseTest, RecordSetGivesValuesByColumnType)
{
    // The bytes include 0 and 255, so a blob handled as a zero-terminated text would be cut short.
    // 1 << 40 is 1099511627776, far outside 32 bits, and 40179.5 has to return as a date and not
    // as a plain number.
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
    ASSERT_EQ(db_->Execute("UPDATE Item SET Born=?, Score=?, Data=?, Big=? WHERE ID=1",
                           {Variant::Date(40179.5), Variant(2.25), Variant(bytes), Variant(std::int64_t{1} << 40)}),
              S_OK);
    CComPtr<ISqlRecordset> rs;
    ASSERT_EQ(db_->Query("SELECT ID, Name, Born, Score, Data, Big FROM Item ORDER BY ID", &rs), S_OK);

    Variant v;
    // A new record set already stands on its first row, so values can be read before any MoveNext.
    // The index may be VT_INT as well as the VT_I4 that a plain int makes.
    ASSERT_EQ(rs->GetValue(Variant::Integer(VT_INT, 0), &v), S_OK);
    EXPECT_EQ(v, Variant(1));
    rs->GetValue(Variant(1), &v);
    EXPECT_EQ(v, Variant("one"));
    rs->GetValue(Variant(2), &v);
    EXPECT_EQ(v, Variant::Date(40179.5));
    rs->GetValue(Variant(3), &v);
    EXPECT_EQ(v, Variant(2.25));
    rs->GetValue(Variant(4), &v);
    EXPECT_EQ(v, Variant(bytes));
    rs->GetValue(Variant(5), &v);
    EXPECT_EQ(v, Variant(std::int64_t{1} << 40));
    // Six columns have the indexes 0 to 5, so 6 is the first one outside. A text is refused even
    // when it spells a number.
    EXPECT_EQ(rs->GetValue(Variant(6), &v), DISP_E_BADINDEX);
    EXPECT_EQ(rs->GetValue(Variant("0"), &v), DISP_E_BADINDEX);

    EXPECT_EQ(rs->MoveNext(), S_OK);
    rs->GetValue(Variant(2), &v);
    EXPECT_TRUE(v.IsNull());
    // The count covers all rows, not those still ahead: it is 2 although the set stands on the
    // last one.
    std::int32_t count = 0;
    EXPECT_EQ(rs->RecordCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    rs->GetValue(Variant(1), &v);
    EXPECT_EQ(v, Variant("two")) << "counting keeps the current row";

    VARIANT_BOOL eof = VARIANT_FALSE;
    // Moving past the last row is no error but S_FALSE. From then on there is no current row, and
    // reading a value gives E_UNEXPECTED.
    EXPECT_EQ(rs->MoveNext(), S_FALSE);
    rs->IsEOF(&eof);
    EXPECT_EQ(eof, VARIANT_TRUE);
    EXPECT_EQ(rs->GetValue(Variant(0), &v), E_UNEXPECTED);
}

TEST_F(SqlDatabaseTest, RecordSetOfClosedConnectionReadsAsEnded)
{
    CComPtr<ISqlRecordset> rs;
    ASSERT_EQ(db_->Query("SELECT Name FROM Item", &rs), S_OK);
    // Closing succeeds while a record set is still open. That set must then report its end, so a
    // loop over it stops instead of using a closed connection. A second Close finds nothing to do
    // and says S_FALSE.
    EXPECT_EQ(db_->Close(), S_OK);
    VARIANT_BOOL eof = VARIANT_FALSE;
    rs->IsEOF(&eof);
    EXPECT_EQ(eof, VARIANT_TRUE);
    EXPECT_EQ(db_->Close(), S_FALSE);
}

TEST_F(SqlDatabaseTest, ForEachHandsRowsAsTextsAndStopsWhenAsked)
{
    ASSERT_EQ(db_->Execute("UPDATE Item SET Score=1.5 WHERE ID=2"), S_OK);
    struct Seen {
        std::vector<std::string> rows;
        std::size_t stopAfter;
    };
    // The call-back captures nothing and gets its state through the context pointer. A NULL
    // arrives as a null pointer, so the pointer must be tested before a string is built from it.
    // Returning 1 goes on and 0 stops.
    const SqlRowCallback collect = [](void* context, int n, const char* const* values, const int* lengths) {
        auto* seen = static_cast<Seen*>(context);
        std::string row;
        for (int i = 0; i < n; ++i)
            row += (values[i] ? std::string(values[i], static_cast<std::size_t>(lengths[i])) : "<null>") + "|";
        seen->rows.push_back(row);
        return seen->rows.size() < seen->stopAfter ? 1 : 0;
    };
    Seen all{{}, 100};
    EXPECT_EQ(db_->ExecuteForEach("SELECT Name, Score FROM Item ORDER BY ID", collect, &all), S_OK);
    EXPECT_EQ(all.rows, (std::vector<std::string>{"one|<null>|", "two|1.5|"}));

    // With stopAfter 1 the size after the first row is 1, which is not below 1, so the call-back
    // returns 0. The result S_FALSE tells a stopped walk from one that ran to its end.
    Seen first{{}, 1};
    EXPECT_EQ(db_->ExecuteForEach("SELECT Name FROM Item ORDER BY ID", collect, &first), S_FALSE);
    EXPECT_EQ(first.rows, (std::vector<std::string>{"one|"}));
}

TEST_F(SqlDatabaseTest, StatementsKeptForReuseHoldNothingOpen)
{
    const std::string select = "SELECT Name FROM Item ORDER BY ID";
    const SqlRowCallback first = [](void*, int, const char* const*, const int*) { return 0; };
    // Stops at the first of two rows, which leaves the statement unfinished unless the call resets
    // it. The scalar call with the same text then needs it from the start and also takes only the
    // first row.
    ASSERT_EQ(db_->ExecuteForEach(select, first, nullptr), S_FALSE);
    EXPECT_EQ(Scalar(select), "one");
    // A statement left standing on a row would lock the table.
    EXPECT_EQ(db_->Execute("DROP TABLE Item"), S_OK);
    // The new table has another set of columns under the old name. The text of the select is
    // unchanged, so a kept statement has to be prepared again before it can read it.
    ASSERT_EQ(db_->Execute("CREATE TABLE Item(ID integer primary key, Name text, Extra text);"
                           "INSERT INTO Item VALUES(1,'new',NULL);"),
              S_OK);
    EXPECT_EQ(Scalar(select), "new") << "a kept statement follows the changed schema";
}

// A record set gives its statement back for the text's next query: two
// sets of one text open at once each have their own, a set read again has
// the new values bound, and one dropped half-way holds nothing open.
TEST_F(SqlDatabaseTest, RecordSetsOfOneTextRunAgainAndAtOnce)
{
    const std::string select = "SELECT Name FROM Item WHERE ID>=? ORDER BY ID";
    // Walks a record set from where it stands to its end and joins the names, each followed by a
    // semicolon. The end is asked for before the first read, so an empty set gives an empty text.
    const auto names = [&](ISqlRecordset* rows) {
        std::string text;
        VARIANT_BOOL eof = VARIANT_FALSE;
        for (rows->IsEOF(&eof); eof == VARIANT_FALSE; rows->MoveNext(), rows->IsEOF(&eof)) {
            Variant value;
            rows->GetValue(Variant(0), &value);
            text += value.StringValue() + ";";
        }
        return text;
    };
    CComPtr<ISqlRecordset> outer, inner;
    ASSERT_EQ(db_->Query(select, {Variant(1)}, &outer), S_OK);
    // The first set is still open on its first row. If both shared one statement, binding 2 here
    // would change the rows of the outer set, which must still read both names afterwards.
    ASSERT_EQ(db_->Query(select, {Variant(2)}, &inner), S_OK);
    EXPECT_EQ(names(inner), "two;");
    EXPECT_EQ(names(outer), "one;two;");
    // Releasing both sets gives their statements back. The next query of the text may get either
    // of them, so an old binding of 1 would show as "one;two;".
    outer = nullptr;
    inner = nullptr;
    ASSERT_EQ(db_->Query(select, {Variant(2)}, &outer), S_OK);
    EXPECT_EQ(names(outer), "two;");
    // This set is dropped while it stands on its first row, and the other one is still held but
    // read to its end. Neither may keep the table from being dropped.
    ASSERT_EQ(db_->Query(select, {Variant(1)}, &inner), S_OK);
    inner = nullptr;
    EXPECT_EQ(db_->Execute("DROP TABLE Item"), S_OK) << "a statement left standing on a row would lock the table";
}

TEST_F(SqlDatabaseTest, ParametersKeepEveryTextAsItStands)
{
    // The texts hold what would break a statement put together by hand: quotes, a comment mark, a
    // closing bracket with a DROP, and control bytes. Reading back by id shows that the value is
    // stored unchanged; the search by Name shows that it also matches itself as a parameter.
    const std::string texts[] = {
        "O'Brien \"the\" ; -- x",
        "x'); DROP TABLE Item; --",
        "高血压患者的随访研究（综述）",
        std::string("bytes \x01\x7f\xc3\xa9 end"),
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ASSERT_EQ(db_->Execute("INSERT INTO Item(Name) VALUES(?)", {Variant(text)}), S_OK);
        std::int64_t id = 0;
        db_->GetLastInsertId(&id);
        EXPECT_EQ(Scalar("SELECT Name FROM Item WHERE ID=?", {Variant(id)}), text);
        EXPECT_EQ(Scalar("SELECT count(*) FROM Item WHERE Name=?", {Variant(text)}), "1");
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_master WHERE name='Item'"), "1");
}

TEST_F(SqlDatabaseTest, ParameterCountMustMatchAndNothingRunsOtherwise)
{
    EXPECT_EQ(db_->Execute("INSERT INTO Item(Name) VALUES(?)", {}), E_INVALIDARG);
    EXPECT_EQ(db_->Execute("INSERT INTO Item(Name) VALUES(?)", {Variant("a"), Variant("b")}), E_INVALIDARG);
    // The text has two marks and one value. The first insert could run with what is there, but the
    // count is checked over the whole text, so neither does.
    EXPECT_EQ(db_->Execute("INSERT INTO Item(Name) VALUES(?);INSERT INTO Item(Name) VALUES(?)", {Variant("a")}),
              E_INVALIDARG);
    // An object has no form in which it could be stored, so it is refused even though the count is
    // right.
    EXPECT_EQ(db_->Execute("INSERT INTO Item(Name) VALUES(?)", {Variant(CComPtr<IUnknown>())}), E_INVALIDARG);
    EXPECT_EQ(Names(), "one,two");
    // Values go to the marks statement after statement.
    EXPECT_EQ(db_->Execute("INSERT INTO Item(Name) VALUES(?);UPDATE Item SET Name=? WHERE ID=?",
                           {Variant("three"), Variant("uno"), Variant(1)}),
              S_OK);
    EXPECT_EQ(Names(), "uno,two,three");
}

TEST_F(SqlDatabaseTest, TransactionRolledBackAfterAnErrorKeepsTheOldState)
{
    ASSERT_EQ(db_->BeginTrans(), S_OK);
    ASSERT_EQ(db_->Execute("INSERT INTO Item(Name) VALUES('three')"), S_OK);
    // A failing statement does not end the transaction: the row inserted before it is still
    // pending, and RollbackTrans has work to do.
    EXPECT_TRUE(FAILED(db_->Execute("INSERT INTO Nope VALUES(1)")));
    EXPECT_EQ(db_->RollbackTrans(), S_OK);
    EXPECT_EQ(Names(), "one,two");
    // With no transaction open, a rollback is harmless and gives S_FALSE, but a commit is an
    // error, since the caller believes that something was stored.
    EXPECT_EQ(db_->RollbackTrans(), S_FALSE);
    EXPECT_EQ(db_->CommitTrans(), E_UNEXPECTED);
}

TEST_F(SqlDatabaseTest, NestedTransactionsUndoOnlyTheirOwnPart)
{
    ASSERT_EQ(db_->BeginTrans(), S_OK);
    db_->Execute("INSERT INTO Item(Name) VALUES('outer')");
    // The second BeginTrans opens a level inside the first. Its rollback undoes "inner" alone and
    // leaves "outer" pending; the level after it is committed into the outer one, and the last
    // commit stores "outer" and "kept".
    ASSERT_EQ(db_->BeginTrans(), S_OK);
    db_->Execute("INSERT INTO Item(Name) VALUES('inner')");
    EXPECT_EQ(db_->RollbackTrans(), S_OK);
    ASSERT_EQ(db_->BeginTrans(), S_OK);
    db_->Execute("INSERT INTO Item(Name) VALUES('kept')");
    EXPECT_EQ(db_->CommitTrans(), S_OK);
    EXPECT_EQ(db_->CommitTrans(), S_OK);
    EXPECT_EQ(Names(), "one,two,outer,kept");
}

TEST_F(SqlDatabaseTest, RollbackEndsATransactionBegunByText)
{
    // The transaction is begun by a statement, not by BeginTrans, so RollbackTrans has to go by
    // the state of the connection and not only by its own count of levels.
    ASSERT_EQ(db_->Execute("begin transaction"), S_OK);
    db_->Execute("DELETE FROM Item");
    EXPECT_EQ(db_->RollbackTrans(), S_OK);
    EXPECT_EQ(Names(), "one,two");
    // SQLite refuses a BEGIN within a transaction, so its success proves that the rollback ended
    // the first one.
    EXPECT_EQ(db_->Execute("begin transaction"), S_OK) << "no transaction is left open";
    EXPECT_EQ(db_->Execute("commit transaction"), S_OK);
}

TEST_F(SqlDatabaseTest, ScopedTransactionRollsBackWhenAnErrorPasses)
{
    // Through this wrapper a failing call throws a CComError, where the interface itself returns
    // an HRESULT. The transaction object relies on that: leaving its scope without Commit rolls
    // back.
    const SqlConnection db(db_);
    try {
        SqlTransaction transaction(db);
        db.Execute("INSERT INTO Item(Name) VALUES(?)", {Variant("lost")});
        db.Execute("INSERT INTO Nope VALUES(1)");
        transaction.Commit();
        FAIL() << "the failing statement must throw";
    } catch (const CComError& error) {
        EXPECT_EQ(error.Error(), E_FAIL);
        EXPECT_EQ(error.Guid(), ISqlDatabase::kIID);
    }
    EXPECT_EQ(Names(), "one,two");
    SqlTransaction transaction(db);
    db.Execute("INSERT INTO Item(Name) VALUES(?)", {Variant("kept")});
    transaction.Commit();
    // "lost" had taken ID 3, but the rollback also undid the autoincrement counter, so "kept" gets
    // 3 again. The transaction object is still alive when the names are read, and after Commit its
    // end changes nothing.
    EXPECT_EQ(db.LastInsertId(), 3);
    EXPECT_EQ(Names(), "one,two,kept");
}

TEST_F(SqlDatabaseTest, WorkerConnectionReadsCommittedStateWhileWriterWrites)
{
    CComPtr<ISqlDatabase> worker;
    ASSERT_EQ(db_->OpenWorkerConnection(&worker), S_OK);
    std::string name;
    worker->GetFileName(&name);
    EXPECT_EQ(name, path_.string());

    // The thousand rows stay uncommitted while the worker reads, so the reader has to see the
    // table as it was last committed, with 2 rows.
    ASSERT_EQ(db_->BeginTrans(), S_OK);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(db_->Execute("INSERT INTO Item(Name) VALUES(?)", {Variant("row " + std::to_string(i))}), S_OK);

    // The worker reads on its own thread, unblocked by the open write.
    auto read = std::async(std::launch::async, [&] {
        int rows = 0;
        const SqlRowCallback count = [](void* context, int, const char* const*, const int*) {
            ++*static_cast<int*>(context);
            return 1;
        };
        const HRESULT hr = worker->ExecuteForEach("SELECT Name FROM Item", count, &rows);
        // A failed walk gives -1, which cannot be mistaken for a row count; a partly read table
        // would show as a number other than 2.
        return hr == S_OK ? rows : -1;
    });
    // Waiting for the result here keeps the read before the commit. If the commit came first, the
    // worker could rightly see 1002 rows.
    EXPECT_EQ(read.get(), 2);
    ASSERT_EQ(db_->CommitTrans(), S_OK);

    std::string count;
    EXPECT_EQ(worker->ExecuteScalar("SELECT count(*) FROM Item", &count), S_OK);
    EXPECT_EQ(count, "1002");
    // The worker connection reads only; a write through it is refused even when no transaction is
    // open.
    EXPECT_EQ(worker->Execute("DELETE FROM Item"), E_ACCESSDENIED);
}

TEST_F(SqlDatabaseTest, InterruptStopsTheRunningStatement)
{
    // From the row call-back, on the same thread.
    const SqlRowCallback interrupt = [](void* context, int, const char* const*, const int*) {
        static_cast<ISqlDatabase*>(context)->Interrupt();
        return 1;
    };
    const std::string endless = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT x FROM n";
    EXPECT_EQ(db_->ExecuteForEach(endless, interrupt, db_.Get()), E_ABORT);

    // From another thread, while a statement that never ends by itself runs.
    auto running = std::async(std::launch::async, [&] {
        std::string value;
        return db_->ExecuteScalar("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) "
                                  "SELECT count(*) FROM n",
                                  &value);
    });
    // An interrupt reaches only a statement that is already running, and the other thread may not
    // have started it yet. So it is repeated every 10 ms until the call returns; a single one
    // could come too early and leave the endless count running.
    while (running.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        db_->Interrupt();
    EXPECT_EQ(running.get(), E_ABORT);
    EXPECT_EQ(Scalar("SELECT count(*) FROM Item"), "2") << "the connection works on";
}

TEST_F(SqlDatabaseTest, QuerySelectRunsOnlyReading)
{
    CComPtr<ISqlRecordset> rs;
    // A select within a select must pass, so the guard has to judge what a statement does and not
    // merely allow the simplest form.
    EXPECT_EQ(db_->QuerySelect("SELECT Name FROM Item WHERE ID IN (SELECT ID FROM Item WHERE Name=?)",
                               {Variant("two")}, &rs),
              S_OK);
    const struct {
        const char* label;
        const char* sql;
        HRESULT expected;
    } refused[] = {
        {"delete", "DELETE FROM Item", E_ACCESSDENIED},
        {"attach", "ATTACH DATABASE 'other.db' AS other", E_ACCESSDENIED},
        {"pragma", "PRAGMA journal_mode=DELETE", E_ACCESSDENIED},
        {"transaction", "BEGIN", E_ACCESSDENIED},
        {"second statement", "SELECT 1; DELETE FROM Item", E_INVALIDARG},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.label);
        // The pointer is new for each case, so a refused query that still hands out a record set
        // is noticed.
        CComPtr<ISqlRecordset> none;
        EXPECT_EQ(db_->QuerySelect(c.sql, {}, &none), c.expected);
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(Names(), "one,two");
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "other.db"));
    EXPECT_EQ(db_->Execute("UPDATE Item SET Name='uno' WHERE ID=1"), S_OK) << "the guard ends with the query";
}

TEST_F(SqlDatabaseTest, CommandBindsTheValuesAddedToItsParameters)
{
    CComPtr<ISqlCommand> command;
    ASSERT_EQ(CreateInstance(CLSID_ECommand, &command), S_OK);
    CComPtr<ISqlDatabase> db;
    ASSERT_EQ(CreateInstance(CLSID_Database, &db), S_OK);
    ASSERT_EQ(db->Open(path_.string(), ""), S_OK);
    std::string value;
    // A command has no connection of its own; until SetDatabase has been called it can run nothing
    // and answers E_POINTER.
    EXPECT_EQ(command->ExecuteScalar("SELECT 1", &value), E_POINTER);
    ASSERT_EQ(command->SetDatabase(db), S_OK);

    CComPtr<ISqlParameters> params;
    ASSERT_EQ(command->Parameters(&params), S_OK);
    Variant slot("三");
    params->Add(&slot);
    // Add takes the value as it is at that moment. The insert must store the first text, so later
    // changes to the caller's variable do not reach the parameter.
    slot = Variant("changed after adding");
    EXPECT_EQ(command->Execute("INSERT INTO Item(Name) VALUES(?);"), S_OK);
    // Parameters stay with the command after it has run. Without this the next statement would
    // have two values for its one mark.
    params->Clear();
    Variant id(3);
    params->Add(&id);
    EXPECT_EQ(command->ExecuteScalar("SELECT Name FROM Item WHERE ID=?;", &value), S_OK);
    EXPECT_EQ(value, "三");
    // The same list serves a second statement without being filled again, because nothing was
    // cleared since the id was added.
    CComPtr<ISqlRecordset> rs;
    EXPECT_EQ(command->ExecuteQuery("SELECT Name FROM Item WHERE ID=?;", &rs), S_OK);
}

TEST(SqlDatabaseFileTest, FileThatIsNotADatabaseIsRefusedAndLeftUntouched)
{
    Folivex::Test::TempProgramFolder folder;
    // A fixed pattern and not random bytes, so the case is the same in every run: the first bytes
    // are 0, 138 and 25. It fills 4096 bytes, a usual page size of SQLite.
    std::string pageOfNoise(4096, '\0');
    for (std::size_t i = 0; i < pageOfNoise.size(); ++i)
        pageOfNoise[i] = static_cast<char>((i * 7919) % 251);
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"text file", "TY  - JOUR\nTI  - 高血压\nER  - \n"},
        {"noise", pageOfNoise},
        {"database header with a broken body", std::string("SQLite format 3\0", 16) + pageOfNoise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = folder.WriteFile(std::string(c.label) + ".fvd", c.bytes);
        CComPtr<ISqlDatabase> db = MakeComObject<SqlDatabase>();
        // SQLite opens a file without reading it and takes an empty one for a new database.
        // Refusing all four at this point means that Open itself has to look into the file.
        const HRESULT hr = db->Open(path.string(), "");
        EXPECT_EQ(hr, SQL_E_NOTADB);
        try {
            ThrowIfFailed(hr, ISqlDatabase::kIID);
        } catch (const CComError& error) {
            EXPECT_NE(error.Description().find(path.string()), std::string::npos) << error.Description();
        }
        // Besides the bytes, no "-wal" or "-journal" may lie beside the file, since these would
        // show that it was treated as a database to be written.
        EXPECT_EQ(FileBytes(path), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal"));
    }

    CComPtr<ISqlDatabase> db = MakeComObject<SqlDatabase>();
    const auto missing = folder.Path() / "missing.fvd";
    // SQLite can create a file that is missing. Here a wrong path must be an error and must leave
    // no new file behind.
    EXPECT_EQ(db->Open(missing.string(), ""), STG_E_FILENOTFOUND);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(db->Open("", ""), E_INVALIDARG);
    std::string ignored;
    // None of the attempts has opened this object, so a statement on it gives E_UNEXPECTED.
    EXPECT_EQ(db->ExecuteScalar("SELECT 1", &ignored), E_UNEXPECTED);
}

// Another program's SQLite file opened through the engine keeps its journal
// mode and every byte; only a file the caller switches becomes WAL.
TEST(SqlDatabaseFileTest, OpenKeepsTheJournalModeUntilTheFileIsSwitched)
{
    Folivex::Test::TempProgramFolder folder;
    const auto path = folder.Path() / "journal.sqlite";
    MakeDatabaseFromSql(path, "PRAGMA journal_mode=DELETE; CREATE TABLE T(X); INSERT INTO T VALUES(1);");
    const std::string bytes = FileBytes(path);
    const auto modeOf = [](ISqlDatabase* db) {
        std::string mode;
        EXPECT_EQ(db->ExecuteScalar("PRAGMA journal_mode", &mode), S_OK);
        return mode;
    };
    {
        // The block ends the connection before the bytes are compared, so whatever closing writes
        // is covered as well.
        CComPtr<ISqlDatabase> db = OpenSqlDatabase(path);
        std::string value;
        EXPECT_EQ(db->ExecuteScalar("SELECT X FROM T", &value), S_OK);
        EXPECT_EQ(modeOf(db), "delete");
    }
    EXPECT_EQ(FileBytes(path), bytes);
    for (const char* side : {"-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(path.string() + side)) << side;

    CComPtr<ISqlDatabase> reader = MakeComObject<SqlDatabase>();
    ASSERT_EQ(reader->OpenReadOnly(path.string()), S_OK);
    // A read-only connection cannot change the file's mode. That counts as nothing done, S_FALSE,
    // and not as a failure, so a caller may ask without knowing how the file was opened.
    EXPECT_EQ(reader->UseWriteAheadLog(), S_FALSE);
    EXPECT_EQ(modeOf(reader), "delete");
    reader->Close();

    CComPtr<ISqlDatabase> db = OpenSqlDatabase(path);
    // SQLite cannot switch to or from WAL inside a transaction. The call must report this, and it
    // must work on the same connection once the transaction has ended.
    ASSERT_EQ(db->BeginTrans(), S_OK);
    EXPECT_TRUE(FAILED(db->UseWriteAheadLog())) << "inside a transaction";
    ASSERT_EQ(db->RollbackTrans(), S_OK);
    EXPECT_EQ(db->UseWriteAheadLog(), S_OK);
    EXPECT_EQ(modeOf(db), "wal");
}

TEST(SqlDatabaseFileTest, TheFileNameIsTheFullPath)
{
    Folivex::Test::TempProgramFolder folder;
    const auto path = folder.Path() / "journal.fvd";
    MakeDatabaseFromSql(path, "CREATE TABLE T(X);");
    std::string name;
    CComPtr<ISqlDatabase> relative = MakeComObject<SqlDatabase>();
    const auto cwd = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is changed only for the Open call.
    // The name is asked for after it has been put back: a path resolved that late would point to
    // the wrong folder.
    std::filesystem::current_path(folder.Path());
    EXPECT_EQ(relative->Open("journal.fvd", ""), S_OK);
    std::filesystem::current_path(cwd);
    relative->GetFileName(&name);
    EXPECT_EQ(name, path.string()) << "the file name is the full path";
    // An object that is already open refuses a second Open, even for the same file. A password is
    // refused with another error, as the next line shows.
    EXPECT_EQ(relative->Open(path.string(), ""), E_UNEXPECTED);
    EXPECT_EQ(MakeComObject<SqlDatabase>()->Open(path.string(), "secret"), E_INVALIDARG);
}

// A database named through a symbolic link is the file the link leads to:
// it opens, its "-wal" and "-shm" lie beside that file (SQLite names them
// after it), and the look before opening reads the committed rows that are
// only in that "-wal" and leaves nothing beside either name.
TEST(SqlDatabaseFileTest, ANameThroughASymbolicLinkIsTheFileItLeadsTo)
{
    Folivex::Test::TempProgramFolder folder;
    const auto target = folder.Path() / "real" / "Reference.fvd";
    std::filesystem::create_directories(target.parent_path());
    // Just enough tables and a version for the examination below to find the file usable. The
    // version starts at 4.0, so that the later 5.0 can only come from the "-wal".
    MakeDatabaseFromSql(target, "CREATE TABLE Literature(X); CREATE TABLE Folder(X); CREATE TABLE FolderNexus(X);"
                                "CREATE TABLE Sysinfo(SID PRIMARY KEY, Content1);"
                                "INSERT INTO Sysinfo VALUES('Version','4.0');");
    const auto link = folder.Path() / "link.fvd";
    std::filesystem::create_symlink(target, link);

    CComPtr<ISqlDatabase> writer = MakeComObject<SqlDatabase>();
    ASSERT_EQ(writer->Open(link.string(), ""), S_OK);
    ASSERT_EQ(writer->UseWriteAheadLog(), S_OK);
    // Turns off automatic checkpoints, so that the update is not moved from the "-wal" into the
    // main file before the copies are made.
    ASSERT_EQ(writer->Execute("PRAGMA wal_autocheckpoint=0"), S_OK);
    ASSERT_EQ(writer->Execute("UPDATE Sysinfo SET Content1='5.0' WHERE SID='Version'"), S_OK);
    EXPECT_TRUE(std::filesystem::exists(target.string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(link.string() + "-wal"));

    // The files as a program that was killed leaves them: the new version
    // is only in the "-wal".
    const auto copy = folder.Path() / "copy.fvd";
    // The copies are made while the writer is open, because closing the last connection moves the
    // "-wal" into the main file and removes it. Both files are needed together: the main one holds
    // 4.0 and the "-wal" holds 5.0.
    std::filesystem::copy_file(target, copy);
    std::filesystem::copy_file(target.string() + "-wal", copy.string() + "-wal");
    writer->Close();
    // The copies take the place of the files that the writer has closed properly. The "-shm" is
    // removed as well, so one found at the end was left by the examination.
    std::filesystem::rename(copy, target);
    std::filesystem::rename(copy.string() + "-wal", target.string() + "-wal");
    std::filesystem::remove(target.string() + "-shm");

    const DatabaseFileState state = CDatabaseFileCheck::Examine(link.string());
    EXPECT_EQ(state.kind, DatabaseFileState::kUsable) << state.reason;
    // Reading the main file alone would give 4.0. The value 5.0 shows that the "-wal" was found
    // beside the link's target although only the link was named.
    EXPECT_EQ(state.version, "5.0");
    for (const auto& name : {target, link})
        EXPECT_FALSE(std::filesystem::exists(name.string() + "-shm")) << name;
}

TEST(SqlDatabaseFileTest, ReadOnlyOpenLeavesTheFileAlone)
{
    Folivex::Test::TempProgramFolder folder;
    const auto path = folder.Path() / "Magazine.fvs";
    // The journal mode is set to DELETE, so a connection that switched to WAL on its own would
    // change both the reported mode and the bytes of the file.
    MakeDatabaseFromSql(path, "PRAGMA journal_mode=DELETE; CREATE TABLE T(X); INSERT INTO T VALUES(1);");
    const std::string bytes = FileBytes(path);
    CComPtr<ISqlDatabase> db = MakeComObject<SqlDatabase>();
    ASSERT_EQ(db->OpenReadOnly(path.string()), S_OK);
    std::string value;
    EXPECT_EQ(db->ExecuteScalar("SELECT X FROM T", &value), S_OK);
    EXPECT_EQ(value, "1");
    // The write must be refused by the connection itself, since the file's permissions are not
    // restricted here.
    EXPECT_EQ(db->Execute("INSERT INTO T VALUES(2)"), E_ACCESSDENIED);
    db->ExecuteScalar("PRAGMA journal_mode", &value);
    EXPECT_EQ(value, "delete");
    db->Close();
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
    EXPECT_EQ(MakeComObject<SqlDatabase>()->OpenReadOnly(folder.WriteFile("notes.txt", "text").string()), SQL_E_NOTADB);
}

} // namespace

namespace {

// The file steps of a transaction follow its outcome, savepoint levels and
// the transactions SQLite or a text ends behind the levels' back included.
TEST_F(SqlDatabaseTest, FileStepsFollowTheTransaction)
{
    // A plain pointer that the steps can capture; db_ holds the reference that keeps the object
    // alive while the cases run.
    ISqlDatabase* db = db_.Get();
    const auto ok = [](HRESULT hr) { EXPECT_TRUE(SUCCEEDED(hr)); };
    const struct {
        const char* label;
        std::function<void(FolIO::FileTransaction&, std::string&)> run;
        const char* ran;
    } cases[] = {
        {"no transaction: a commit step runs at once, a rollback step never",
         [&](FolIO::FileTransaction& files, std::string& ran) {
             // Without a transaction there is nothing to wait for: the commit step runs within
             // this call. The rollback step has nothing it could follow and is dropped, so it must
             // not turn up in a later transaction.
             files.OnCommit([&] { ran += "c"; });
             files.OnRollback([&] { ran += "r"; });
         },
         "c"},
        {"committed",
         [&](FolIO::FileTransaction& files, std::string& ran) {
             ok(db->BeginTrans());
             files.OnCommit([&] { ran += "c"; });
             files.OnRollback([&] { ran += "r"; });
             // Registering a step inside a transaction must not run it; the text fills only when
             // the outcome is known.
             EXPECT_EQ(ran, "");
             ok(db->CommitTrans());
         },
         "c"},
        {"rolled back, rollback steps last first",
         [&](FolIO::FileTransaction& files, std::string& ran) {
             ok(db->BeginTrans());
             files.OnRollback([&] { ran += "1"; });
             files.OnCommit([&] { ran += "c"; });
             files.OnRollback([&] { ran += "2"; });
             // Rollback steps run in reverse, giving "21", so that each one finds the files as
             // they were right after its own change. The commit step is dropped.
             ok(db->RollbackTrans());
         },
         "21"},
        {"a savepoint rolled back inside a committed transaction",
         [&](FolIO::FileTransaction& files, std::string& ran) {
             ok(db->BeginTrans());
             files.OnCommit([&] { ran += "outer"; });
             ok(db->BeginTrans());
             files.OnCommit([&] { ran += "inner"; });
             files.OnRollback([&] { ran += "r"; });
             // Only the inner level's steps are settled here: its rollback step runs and its
             // commit step is dropped. The outer step runs at the last commit, so "r" followed by
             // "outer" reads "router".
             ok(db->RollbackTrans());
             ok(db->CommitTrans());
         },
         "router"},
        {"a savepoint released into a rolled back transaction",
         [&](FolIO::FileTransaction& files, std::string& ran) {
             ok(db->BeginTrans());
             ok(db->BeginTrans());
             files.OnCommit([&] { ran += "c"; });
             files.OnRollback([&] { ran += "r"; });
             // Committing the inner level decides nothing yet, since the outer one can still undo
             // it. Its steps pass to the outer level, whose rollback then runs "r".
             ok(db->CommitTrans());
             EXPECT_EQ(ran, "");
             ok(db->RollbackTrans());
         },
         "r"},
        {"rolled back by SQLite after an error",
         [&](FolIO::FileTransaction& files, std::string& ran) {
             // RAISE(ROLLBACK) makes SQLite end the whole transaction when the insert fails, while
             // the level from BeginTrans is still counted. The trigger is made before the
             // transaction, so the rollback does not take it away, and it must be dropped by hand
             // for the cases that follow.
             ok(db->Execute("CREATE TRIGGER planted BEFORE INSERT ON Item BEGIN SELECT RAISE(ROLLBACK, 'x'); END"));
             ok(db->BeginTrans());
             files.OnCommit([&] { ran += "c"; });
             files.OnRollback([&] { ran += "r"; });
             EXPECT_TRUE(FAILED(db->Execute("INSERT INTO Item(Name) VALUES('x')")));
             ok(db->RollbackTrans());
             ok(db->Execute("DROP TRIGGER planted"));
         },
         "r"},
        {"committed by a text",
         [&](FolIO::FileTransaction& files, std::string& ran) {
             ok(db->BeginTrans());
             files.OnCommit([&] { ran += "c"; });
             files.OnRollback([&] { ran += "r"; });
             // The text commits behind the back of BeginTrans, so the commit step must run and the
             // rollback step must go. The new transaction after it is rolled back to show that no
             // old step is still waiting.
             ok(db->Execute("COMMIT"));
             ok(db->BeginTrans());
             ok(db->RollbackTrans());
         },
         "c"},
        {"closed inside a transaction",
         [&](FolIO::FileTransaction& files, std::string& ran) {
             ok(db->BeginTrans());
             files.OnCommit([&] { ran += "c"; });
             files.OnRollback([&] { ran += "r"; });
             // Closing with an open transaction undoes it, so the rollback step runs. The same
             // object is opened again, because the cases share it.
             ok(db->Close());
             ok(db->Open(path_.string(), ""));
         },
         "r"},
    };
    for (const auto& c : cases) {
        // The steps hold this string by reference, so each case has to settle its transaction
        // before the round ends; a step that ran later would write to a string that is gone.
        std::string ran;
        c.run(FolIO::FilesOf(db), ran);
        EXPECT_EQ(ran, c.ran) << c.label;
    }
}

} // namespace
