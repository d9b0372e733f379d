// MatchWord, ContainsText and RemoveBlank as the local search, the list's
// search and the duplicate search call them in SQL.

#include "FolIO/SqlFunctions.h"
#include "FolIO/tests/SqlFixtures.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

// Gives each test its own database file and an open connection, on which the tests call the
// functions through SQL.
class SqlFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto path = folder_.Path() / "functions.fvd";
        // SQLite writes a database's header only with its first change, so this table, which no
        // query here reads, turns the path into a real database file.
        FolIO::Test::MakeDatabaseFromSql(path, "CREATE TABLE T(X)");
        db_ = FolIO::Test::OpenSqlDatabase(path);
    }

    // Runs a query for one value and returns it as text, so a function's result 1 arrives as "1".
    // EXPECT is used because ASSERT needs a function returning void; after a failure the
    // comparison in the caller runs too.
    std::string Scalar(const std::string& sql, const SqlParams& params)
    {
        std::string value;
        EXPECT_EQ(db_->ExecuteScalar(sql, params, &value), S_OK) << sql;
        return value;
    }

    // Declared before db_, and so destroyed after it: the connection is let go while its folder
    // still exists.
    Folivex::Test::TempProgramFolder folder_;
    CComPtr<ISqlDatabase> db_;
};

// The field is a list split at semicolons, and the term has to equal one whole word once blanks
// around both are dropped. Hence "Smith" does not match "Smith J", and a term that itself holds a
// semicolon matches nothing. Null on either side gives 0, not null.
TEST_F(SqlFunctionsTest, MatchWordFindsATermAmongTheWords)
{
    const struct {
        const char* label;
        Variant words;
        Variant term;
        const char* expected;
    } cases[] = {
        {"first word", Variant("张三;李四"), Variant("张三"), "1"},
        {"last word", Variant("张三;李四"), Variant("李四"), "1"},
        {"blanks around words", Variant(" Smith J ;  Li W\t"), Variant("Li W"), "1"},
        {"ideographic space around a word", Variant("\xE3\x80\x80王五\xE3\x80\x80;赵六"), Variant("王五"), "1"},
        {"blanks around the term", Variant("Smith J;Li W"), Variant(" Smith J "), "1"},
        {"part of a word", Variant("Smith J;Li W"), Variant("Smith"), "0"},
        {"letter case counts", Variant("Smith J;Li W"), Variant("smith j"), "0"},
        {"two words together", Variant("Smith J;Li W"), Variant("Smith J;Li W"), "0"},
        {"single word field", Variant("hypertension"), Variant("hypertension"), "1"},
        {"empty word between separators", Variant("a;;b"), Variant(""), "0"},
        {"null field", Variant::Null(), Variant("a"), "0"},
        {"null term", Variant("a"), Variant::Null(), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Scalar("SELECT MatchWord(?, ?)", {c.words, c.term}), c.expected);
    }
}

// The term stands in double quotes here: SQLite reads such a name as a string when no column is
// called that. Record 1 has "Wang X" as its second word, "Wang X2" in record 2 is another word,
// and the null author of record 3 gives 0, so only 1 is listed.
TEST_F(SqlFunctionsTest, MatchWordWorksAsTheSearchWritesIt)
{
    ASSERT_EQ(db_->Execute("CREATE TABLE Literature(LIID integer primary key, Author text);"
                           "INSERT INTO Literature VALUES(1,'Li W;Wang X'),(2,'Wang X2'),(3,NULL);"),
              S_OK);
    EXPECT_EQ(Scalar("SELECT group_concat(LIID) FROM Literature WHERE MatchWord(Author,\"Wang X\")", {}), "1");
}

// The first argument is looked for in each later one separately: "xa" and "bx" would hold "ab"
// only if joined. Finding "aab" in "aaab" needs a new start at the second letter after the first
// start fails on its third. An empty text is expected to match nothing, unlike in an ordinary
// substring search.
TEST_F(SqlFunctionsTest, ContainsTextFindsTheTextInAnyValueWithAsciiCaseFolded)
{
    const struct {
        const char* label;
        Variant text;
        Variant first;
        Variant second;
        const char* expected;
    } cases[] = {
        {"in the second value", Variant("trial"), Variant("cohort"), Variant("a TRIAL here"), "1"},
        {"at the very end", Variant("al"), Variant("trial"), Variant::Null(), "1"},
        {"the whole value", Variant("Trial"), Variant("trial"), Variant::Null(), "1"},
        {"longer than the value", Variant("trials"), Variant("trial"), Variant::Null(), "0"},
        {"not across two values", Variant("ab"), Variant("xa"), Variant("bx"), "0"},
        {"only ASCII letters fold", Variant("élderly"), Variant("ÉLDERLY"), Variant::Null(), "0"},
        {"a later start after a false one", Variant("aab"), Variant("aaab"), Variant::Null(), "1"},
        {"either case of the first letter", Variant("cancer"), Variant("cCancer"), Variant::Null(), "1"},
        {"Chinese text", Variant("高血压"), Variant("老年高血压随访"), Variant::Null(), "1"},
        {"percent is no wildcard", Variant("50%"), Variant("500"), Variant::Null(), "0"},
        {"a number as its text", Variant("2019"), Variant(2019), Variant::Null(), "1"},
        {"empty text", Variant(""), Variant("abc"), Variant::Null(), "0"},
        {"null text", Variant::Null(), Variant("abc"), Variant::Null(), "0"},
        {"null values", Variant("a"), Variant::Null(), Variant::Null(), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Scalar("SELECT ContainsText(?, ?, ?)", {c.text, c.first, c.second}), c.expected);
    }
}

// The mode is a set of bits: 1 drops blanks and certain punctuation, 2 lower-cases, 3 does both
// and 0 neither. Hyphens, brackets and quotation marks survive mode 1, but the long dash goes.
TEST_F(SqlFunctionsTest, RemoveBlankFoldsSymbolsAndCase)
{
    const struct {
        const char* label;
        Variant value;
        int mode;
        Variant expected;
    } cases[] = {
        {"symbols removed", Variant("A study, of: blood; pressure."), 1, Variant("Astudyofbloodpressure")},
        {"full-width symbols removed", Variant("高血压，研究：综述；\xE3\x80\x80随访。“引号”、—．"), 1,
         Variant("高血压研究综述随访“引号”")},
        {"other punctuation kept", Variant("A-B (C) 'd'"), 1, Variant("A-B(C)'d'")},
        {"case only", Variant("Blood Pressure."), 2, Variant("blood pressure.")},
        {"both", Variant("Blood Pressure."), 3, Variant("bloodpressure")},
        {"non-ASCII letters lower-cased", Variant("ÉTUDE ΑΒΓ"), 2, Variant("étude αβγ")},
        {"mode 0 leaves the text", Variant("A, B"), 0, Variant("A, B")},
        {"numbers unchanged", Variant(2010), 3, Variant(2010)},
        {"null stays null", Variant::Null(), 3, Variant::Null()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Read as a Variant instead of through Scalar, which would turn everything into text: a
        // number must come back as a number and null as null.
        CComPtr<ISqlRecordset> rs;
        ASSERT_EQ(db_->Query("SELECT RemoveBlank(?, ?)", {c.value, Variant(c.mode)}, &rs), S_OK);
        Variant folded;
        rs->GetValue(Variant(0), &folded);
        EXPECT_EQ(folded, c.expected);
    }
    // The same folding called directly from C++, with the named flags in place of mode 3.
    EXPECT_EQ(FolIO::RemoveBlank("A, B", FolIO::kFoldSymbols | FolIO::kFoldCase), "ab");
}

// Records 1, 2 and 4 all fold to "bloodpressureastudy" and record 3 to "other", but 4 lies in
// folder 99, the recycle bin, so only 1 and 2 count as twins.
TEST_F(SqlFunctionsTest, DuplicateSearchGroupsFoldedTitlesTogether)
{
    ASSERT_EQ(db_->Execute("CREATE TABLE Literature(LIID integer primary key, Title text, ModifyTime datetime, "
                           "CreateTime datetime);"
                           "CREATE TABLE FolderNexus(FOID integer, LIID integer);"
                           "INSERT INTO Literature VALUES(1,'Blood pressure, a study.',1,1),"
                           "(2,'blood PRESSURE a study',2,2),(3,'Other',3,3),(4,'Blood pressure a study',4,4);"
                           "INSERT INTO FolderNexus VALUES(2,1),(2,2),(2,3),(99,4);"),
              S_OK);
    const std::string fields = "RemoveBlank(Title,3)";
    // The innermost query groups records outside folder 99 by folded title: {1,2} has CC=2 and {3}
    // has CC=1. A group of one has a single LIID to give, so 3 is excluded and 1, 2 and 4 remain.
    // The outer folder condition then removes 4. The inner one is needed as well, or a record
    // whose only twin is in the recycle bin would be listed.
    const std::string sql =
        "SELECT LIID,Title,ModifyTime,CreateTime," + fields
        + " FROM Literature WHERE LIID IN(SELECT LIID FROM FolderNexus WHERE FOID NOT IN( 99 ) AND LIID "
          "IN(SELECT LIID FROM Literature WHERE LIID NOT IN(SELECT LIID FROM (SELECT LIID, COUNT(*) AS CC FROM "
          "Literature where LIID IN (SELECT LIID FROM FolderNexus WHERE FOID NOT IN( 99 )) GROUP BY "
        + fields + " ) AS AA WHERE CC=1 ) ) ) ORDER BY " + fields;
    std::string ids;
    // Without captures the lambda converts to a plain function pointer, so the string to fill
    // comes in as context. Returning 1 lets the next row follow, whereas a nonzero return from a
    // sqlite3_exec callback would stop the query.
    const SqlRowCallback collect = [](void* context, int, const char* const* values, const int*) {
        *static_cast<std::string*>(context) += std::string(values[0]) + ",";
        return 1;
    };
    ASSERT_EQ(db_->ExecuteForEach(sql, collect, &ids), S_OK);
    EXPECT_EQ(ids, "1,2,") << "the record in the recycle bin and the record without a twin stay out";
}

} // namespace
