/*
 * Checks how the dialog's settings become a query and which records that query finds. The tests
 * fill a LocalSearchValues, Run hands it to the builder and executes the result on the fixture's
 * database, and the ids or the message are compared. One large table covers the ordinary settings;
 * the tests after it cover typed expressions, which must stay inside their parentheses, must not
 * write, and must fail with a text the user can read. The last tests call the builder's lookup
 * helpers directly.
 */
#include "Folivex/tools/search/LocalSearchSql.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Folivex/tools/search/tests/LocalSearchFixture.h"
#include "Platform/ComError.h"

namespace LocalSearchTest {
namespace {

class LocalSearchSqlTest : public LocalSearchFixture {
 protected:
  // Has two ways to end without ids. If the builder returns a message, nothing is executed and the
  // list is empty; if the engine or the read-only check objects, the exception passes through to
  // the test, and message keeps the builder's empty text. Results are sorted so that the tests do
  // not depend on the order in which the engine returns rows.
  Ids Run(const LocalSearchValues& values, std::string* message = nullptr) {
    LocalSearchSql builder(type, db);
    const LocalSearchBuild build = builder.Build(values);
    if (message) *message = build.Message;
    if (!build.Message.empty()) return {};
    Ids ids = RunLocalSearch(Sql().Get(), build.Query);
    std::sort(ids.begin(), ids.end());
    lastSql = build.Query.Sql;
    return ids;
  }
  // The index must be 0 to 4, one of the default rows, because it is used without a check.
  static LocalSearchValues WithRow(int index, SearchGridRow row) {
    LocalSearchValues values;
    values.Rows = DefaultRows();
    values.Rows[index] = std::move(row);
    return values;
  }
  // Statement of the last query that ran to its end. A refused or failed search leaves the earlier
  // one in place.
  std::string lastSql;
};

// One row of the table. Settings and expected ids are functions because the record, folder and
// label ids exist only after SetUp has filled the database. An empty message means that the search
// has to run.
struct SearchCase {
  const char* label;
  std::function<LocalSearchValues(const LocalSearchFixture&)> values;
  std::function<Ids(const LocalSearchFixture&)> expected;
  const char* message = "";
};

// Runs every setting against the same database, which none of them changes, so the rows do not
// depend on each other. The same-day range shows why dates count as whole days: it starts at
// kToday + 0.7 and ends at kToday, yet it must find the record modified at kToday + 0.5.
TEST_F(LocalSearchSqlTest, SettingsFindTheirRecords) {
  // All records but the binned one, which a search over everything has to leave out.
  const auto all = [](const LocalSearchFixture& f) {
    return Ids{f.obrien, f.author, f.percent, f.zero, f.quoted};
  };
  // Puts rows into the default grid by index. An index past the end first grows the grid with
  // blank rows.
  const auto rows = [](std::vector<std::pair<int, SearchGridRow>> changes) {
    return [changes](const LocalSearchFixture&) {
      LocalSearchValues values;
      values.Rows = DefaultRows();
      for (const auto& [index, row] : changes) {
        if (index >= static_cast<int>(values.Rows.size())) values.Rows.resize(index + 1);
        values.Rows[index] = row;
      }
      return values;
    };
  };
  // For settings outside the grid; the change also receives the fixture, since some settings need
  // its folder or label ids.
  const auto with = [](std::function<void(LocalSearchValues&, const LocalSearchFixture&)> change) {
    return [change](const LocalSearchFixture& f) {
      LocalSearchValues values;
      values.Rows = DefaultRows();
      change(values, f);
      return values;
    };
  };
  // Returns its argument unchanged; its parameter type turns the generic lambdas below into
  // functions that take the fixture.
  const auto ids = [](std::function<Ids(const LocalSearchFixture&)> pick) { return pick; };

  // Two rows worth tracing. The pasted years "2,0x9" and "2,016" are read as 20 and 2016, so 2010
  // and 2015 match and 2020 does not. For titles with "e" but not author "Li", three titles
  // contain the letter; obrien drops out through its author, while percent stays although it has
  // no author at all, so excluding a value must not lose the records whose field is empty.
  const std::vector<SearchCase> cases = {
      {"default grid: all records outside the bin", rows({}), all},
      {"years alone", with([](auto& v, auto&) { v.PubYears = true; v.YearFrom = "2010"; v.YearTo = "2015"; }),
       ids([](auto& f) { return Ids{f.obrien, f.author}; })},
      {"pasted year text reads its leading digits",
       with([](auto& v, auto&) { v.PubYears = true; v.YearFrom = "2,0x9"; v.YearTo = "2,016"; }),
       ids([](auto& f) { return Ids{f.obrien, f.author}; })},
      {"fuzzy all fields, note included, bin left out", rows({{0, {"", "所有字段", "模糊", "heart"}}}),
       ids([](auto& f) { return Ids{f.obrien}; })},
      {"fuzzy note field", rows({{1, {"与", "笔记", "模糊", "rate"}}}), ids([](auto& f) { return Ids{f.obrien}; })},
      {"exact note field", rows({{1, {"与", "笔记", "精确", "heart rate note"}}}),
       ids([](auto& f) { return Ids{f.obrien}; })},
      {"first row with a term has 与", rows({{2, {"与", "标题", "模糊", "heart"}}}),
       ids([](auto& f) { return Ids{f.obrien}; })},
      {"first row with a term has 或", rows({{2, {"或", "标题", "模糊", "heart"}}}),
       ids([](auto& f) { return Ids{f.obrien}; })},
      {"first row with a term has 非", rows({{2, {"非", "标题", "模糊", "heart"}}}),
       ids([](auto& f) { return Ids{f.author, f.percent, f.zero, f.quoted}; })},
      {"two rows joined by 与", rows({{2, {"与", "标题", "模糊", "study"}}, {3, {"与", "作者", "精确", "Wang"}}}),
       ids([](auto& f) { return Ids{f.obrien}; })},
      {"two rows joined by 或", rows({{2, {"与", "标题", "模糊", "study"}}, {3, {"或", "作者", "精确", "Author"}}}),
       ids([](auto& f) { return Ids{f.obrien, f.author}; })},
      {"two rows joined by 非", rows({{2, {"与", "标题", "模糊", "e"}}, {3, {"非", "作者", "精确", "Li"}}}),
       ids([](auto& f) { return Ids{f.author, f.percent}; })},
      {"fuzzy 0 adds nothing", rows({{2, {"与", "标题", "模糊", "0"}}}), all},
      {"exact 0 searches all fields", rows({{2, {"与", "作者", "精确", "0"}}}),
       ids([](auto& f) { return Ids{f.zero}; })},
      {"exact word of a word list", rows({{1, {"与", "作者", "精确", "Li"}}}),
       ids([](auto& f) { return Ids{f.obrien}; })},
      {"exact part of a word is no word", rows({{1, {"与", "作者", "精确", "Wan"}}}), ids([](auto&) { return Ids{}; })},
      {"term equal to a column name", rows({{1, {"与", "作者", "精确", "Author"}}}),
       ids([](auto& f) { return Ids{f.author}; })},
      {"exact all fields: MatchWord for authors, equality for titles", rows({{0, {"", "所有字段", "精确", "Author"}}}),
       ids([](auto& f) { return Ids{f.author}; })},
      {"apostrophe", rows({{2, {"与", "标题", "模糊", "O'Brien"}}}), ids([](auto& f) { return Ids{f.obrien}; })},
      {"percent taken literally", rows({{2, {"与", "标题", "模糊", "%"}}}), ids([](auto& f) { return Ids{f.percent}; })},
      {"underscore taken literally", rows({{2, {"与", "标题", "模糊", "_c"}}}),
       ids([](auto& f) { return Ids{f.percent}; })},
      {"backslash taken literally", rows({{2, {"与", "标题", "模糊", "\\"}}}),
       ids([](auto& f) { return Ids{f.percent}; })},
      {"double quotes", rows({{2, {"与", "标题", "模糊", "\"hi\""}}}), ids([](auto& f) { return Ids{f.quoted}; })},
      {"blanks only are a term", rows({{2, {"与", "标题", "模糊", "   "}}}), ids([](auto&) { return Ids{}; })},
      {"caption no field has searches all fields", rows({{1, {"与", "旧字段", "模糊", "guidelines"}}}),
       ids([](auto& f) { return Ids{f.author}; })},
      {"abstract", with([](auto& v, auto&) { v.Abstract = true; }), ids([](auto& f) { return Ids{f.percent}; })},
      {"one read state", with([](auto& v, auto&) { v.ReadStates = {{"未读", 0, false}, {"已读", 1, true}}; }),
       ids([](auto& f) { return Ids{f.percent}; })},
      {"two read states",
       with([](auto& v, auto&) { v.ReadStates = {{"已读", 1, true}, {"精华", 2, true}, {"未读", 0, false}}; }),
       ids([](auto& f) { return Ids{f.author, f.percent}; })},
      {"favourites", with([](auto& v, auto&) { v.Favourite = true; }), ids([](auto& f) { return Ids{f.author}; })},
      {"full text", with([](auto& v, auto&) { v.FullText = true; }), ids([](auto& f) { return Ids{f.author}; })},
      {"note", with([](auto& v, auto&) { v.Note = true; }), ids([](auto& f) { return Ids{f.obrien}; })},
      {"same-day modification range",
       with([](auto& v, auto&) { v.DateRange = true; v.DateKind = 1; v.DateStart = kToday + 0.7; v.DateEnd = kToday; }),
       ids([](auto& f) { return Ids{f.percent}; })},
      {"creation range", with([](auto& v, auto&) { v.DateRange = true; v.DateStart = kOldDay; v.DateEnd = kOldDay; }),
       all},
      {"class label",
       with([](auto& v, auto& f) { v.ClassLabels = {{"重要", f.labelKey, true}, {"其他", 999, false}}; }),
       ids([](auto& f) { return Ids{f.author}; })},
      {"current folder with its sub-folders",
       with([](auto& v, auto& f) { v.Scope = kScopeCurrentFolder; v.CurrentNode = {true, 0, f.topic}; }),
       ids([](auto& f) { return Ids{f.obrien, f.author}; })},
      {"current folder: the root leaves the bin out",
       with([](auto& v, auto&) { v.Scope = kScopeCurrentFolder; v.CurrentNode = {true, 0, 1}; }), all},
      {"current scope on node 56",
       with([](auto& v, auto&) { v.Scope = kScopeCurrentFolder; v.CurrentNode = {true, 1, 56}; }),
       ids([](auto&) { return Ids{}; }), kMsgFolderUnsupported},
      {"current scope on a strategy node",
       with([](auto& v, auto&) { v.Scope = kScopeCurrentFolder; v.CurrentNode = {true, 2, 0}; }),
       ids([](auto&) { return Ids{}; }), kMsgFolderUnsupported},
      {"current scope without a node", with([](auto& v, auto&) { v.Scope = kScopeCurrentFolder; }),
       ids([](auto&) { return Ids{}; }), kMsgChooseFolder},
      {"selected folders, none listed", with([](auto& v, auto&) { v.Scope = kScopeSelectedFolders; }),
       ids([](auto&) { return Ids{}; }), kMsgChooseFolder},
      {"selected folders",
       with([](auto& v, auto& f) { v.Scope = kScopeSelectedFolders; v.Folders = {{f.subtopic, "x"}, {3, "y"}}; }),
       ids([](auto& f) { return Ids{f.author, f.quoted}; })},
      {"the bin chosen itself",
       with([](auto& v, auto&) { v.Scope = kScopeSelectedFolders; v.Folders = {{99, "回收站"}}; }),
       ids([](auto& f) { return Ids{f.binned}; })},
      {"expression",
       with([](auto& v, auto&) { v.ExpressionMode = true; v.Expression = "Title LIKE '%heart%' -- comment"; }),
       ids([](auto& f) { return Ids{f.obrien}; })},
      {"expression mode ignores the grid",
       with([](auto& v, auto&) { v.ExpressionMode = true; v.Rows[2].Term = "heart"; }), all},
      {"strategy filter narrows in all fields and notes",
       with([](auto& v, auto&) { v.Filter = "rate"; }), ids([](auto& f) { return Ids{f.obrien}; })},
      {"strategy filter with LIKE characters", with([](auto& v, auto&) { v.Filter = "50%"; }),
       ids([](auto& f) { return Ids{f.percent}; })},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.label);
    const LocalSearchValues values = c.values(*this);
    std::string message;
    Ids expected = c.expected(*this);
    // Run returns sorted ids, and the table names records in whatever order reads best.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Run(values, &message), expected);
    EXPECT_EQ(message, c.message);
    // No statement was built for this row, so lastSql still belongs to an earlier one and must not
    // be checked.
    if (!message.empty()) continue;
    // Quotes and LIKE characters never reach the statement's text.
    const auto quoting = [](const std::string& text) { return text.find_first_of("'\"%") != std::string::npos; };
    // A term with a quote or percent sign must travel as a bound value. Other terms are passed
    // over, because they may rightly occur in the statement: "Author" is also a column name, and
    // "e" is part of many words.
    for (const SearchGridRow& row : values.Rows) {
      if (quoting(row.Term)) {
        EXPECT_EQ(lastSql.find(row.Term), std::string::npos) << lastSql;
      }
    }
    if (quoting(values.Filter)) {
      EXPECT_EQ(lastSql.find(values.Filter), std::string::npos) << lastSql;
    }
  }
}

// The condition list mirrors the grid: rows without a term add nothing to the query but keep their
// place, so a condition's index is also its row's index.
TEST_F(LocalSearchSqlTest, ConditionListKeepsEveryRowAsTyped) {
  LocalSearchValues values = WithRow(2, {"非", "标题", "模糊", "O'Brien"});
  LocalSearchSql builder(type, db);
  const LocalSearchBuild build = builder.Build(values);
  ASSERT_EQ(build.Conditions.size(), 5u);
  EXPECT_EQ(build.Conditions[0].Connector, "");
  EXPECT_EQ(build.Conditions[1].Connector, "AND");
  EXPECT_EQ(build.Conditions[2].Connector, "AND NOT");
  EXPECT_EQ(build.Conditions[2].Term, "O'Brien");
  EXPECT_EQ(build.Conditions[4].FieldCaption, "摘要");
  // Searching backwards from position 0 can only match at the start, which makes this a
  // starts-with test.
  EXPECT_EQ(build.Query.Sql.rfind("SELECT LIID FROM Literature WHERE ", 0), 0u);
  // With an expression the grid plays no part, so no conditions are listed.
  values.ExpressionMode = true;
  EXPECT_TRUE(builder.Build(values).Conditions.empty());
}

// A refusal may come as the builder's message or as a LocalSearchRefused thrown when the query
// runs. Both end up in the same variable here, and the record count taken before and after shows
// that nothing was deleted.
TEST_F(LocalSearchSqlTest, ExpressionsThatWriteOrHoldTwoStatementsAreRefused) {
  const std::string before = Sql().Scalar("SELECT count(*) FROM Literature");
  // Refused before they run (they leave their parentheses, said where) or
  // by the read-only statement.
  const std::string stray = "检索表达式有误：第2个字符的“)”前面没有对应的“(”，表达式在这里就结束了";
  // The rows that begin with "1)" close a parenthesis at character 2 that they never opened, hence
  // the shared text. The others have balanced parentheses; they fail for the second statement
  // after the semicolon, or for a placeholder that has no value.
  const struct {
    const char* expression;
    std::string message;
  } cases[] = {
      {"1); DELETE FROM Literature; --", stray},
      {"1) UNION SELECT 1; UPDATE Literature SET Title='x'", stray},
      {"Title=?", kMsgExpressionRefused},
      {"1); ATTACH DATABASE 'x.db' AS x; --", stray},
      {"1; DELETE FROM Literature", kMsgExpressionRefused},
      {"1; ATTACH DATABASE 'x.db' AS x", kMsgExpressionRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    LocalSearchValues values;
    values.ExpressionMode = true;
    values.Expression = c.expression;
    std::string message;
    try {
      Run(values, &message);
    } catch (const LocalSearchRefused& refused) {
      // The builder had no objection in this case, so message was empty until now.
      message = refused.what();
    }
    EXPECT_EQ(message, c.message);
  }
  EXPECT_EQ(Sql().Scalar("SELECT count(*) FROM Literature"), before);
  // Incomplete SQL is not a forbidden statement: it has to surface as the engine's CComError,
  // which the next test turns into words.
  LocalSearchValues broken;
  broken.ExpressionMode = true;
  broken.Expression = "Title LIKE";
  EXPECT_THROW(Run(broken), CComError) << "a syntax error is an engine failure";
}

// Whatever the engine refuses in an expression, the user reads it in
// Chinese after "检索表达式有误：", never the engine's English.
TEST_F(LocalSearchSqlTest, EveryEngineFailureOfAnExpressionIsSaidInChinese) {
  // Two rows depend on where the fault lies. "Title =" breaks off at its end and is called
  // incomplete, while "(Title = ) OR 1" fails at a parenthesis of its own and is told so. In the
  // abs row the argument is the smallest 64-bit integer, whose absolute value no longer fits.
  const struct {
    const char* expression;
    const char* text;
  } cases[] = {
      {"Title IN (SELECT 1,2)", "检索表达式有误：子查询只能返回1列，这里返回了2列"},
      {"Title = zeroblob(2000000000)", "检索表达式有误：文字或数据太长，超过了数据库允许的长度"},
      {"Title = 'a' COLLATE nosuch", "检索表达式有误：没有“nosuch”这个排序规则"},
      {"Title MATCH 'a'", "检索表达式有误：这里不能使用函数“MATCH”"},
      {"abs(-9223372036854775807 - 1) = 1", "检索表达式有误：整数超出了允许的范围"},
      {"json('{x') = 1", "检索表达式有误：JSON数据的格式不正确"},
      {"Title =", "检索表达式有误：表达式不完整"},
      {"Title = 1 AND", "检索表达式有误：表达式不完整"},
      {"(Title = ) OR 1", "检索表达式有误：“)”附近有语法错误"},
      {"Nosuch = 1", "检索表达式有误：没有“Nosuch”这个字段"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    LocalSearchValues values;
    values.ExpressionMode = true;
    values.Expression = c.expression;
    std::string shown;
    try {
      Run(values);
      // Reaching this line means that no exception came; shown then stays empty and the comparison
      // below fails as well.
      ADD_FAILURE() << "the engine ran it";
    } catch (const CComError& error) {
      // The translation takes the expression as well as the engine's description. It returns no
      // value when the failure is not the expression's fault; the substitute text then makes the
      // comparison fail readably.
      shown = ExpressionFailureText(c.expression, error.Description()).value_or("(the failure as it came)");
    }
    EXPECT_EQ(shown, c.text);
  }
  // A complaint the engine's words do not name is said in a general text;
  // one about the database, or a text of the program's own, is no fault of
  // the expression.
  EXPECT_EQ(ExpressionFailureText("x", "some new complaint"),
            "检索表达式有误：数据库无法执行这个表达式，请检查其中的字段名、函数和运算符");
  EXPECT_EQ(ExpressionFailureText("x", "database is locked"), std::nullopt);
  EXPECT_EQ(ExpressionFailureText("x", "没有打开的数据库"), std::nullopt);
}

// Goes through three groups: expressions that close more than they open, those that end inside
// something still open, and balanced ones whose extra parentheses are only text. The first two
// must be stopped by the builder's message, the third must run.
TEST_F(LocalSearchSqlTest, AnExpressionCannotLeaveItsParentheses) {
  // Each would widen the search past its scope (the recycle bin's records
  // included) if it left the parentheses around it.
  LocalSearchValues scoped;
  scoped.ExpressionMode = true;
  // The user reads where the expression ends, counted in characters.
  const struct {
    const char* expression;
    // Position of the first unmatched parenthesis, counted from 1 in characters and not in bytes.
    // In "标题='癌')" it is the 7th character, although each Chinese character takes three bytes in
    // UTF-8 and the byte position would be 13.
    int at;
  } leaving[] = {{"1) OR (1=1", 2}, {"1)) OR ((1=1", 2}, {"1) OR 1=1 --", 2}, {"1) OR (Title=')'", 2},
                 {"(Title='癌')) OR (1=1", 12}, {"标题='癌')", 7}};
  for (const auto& c : leaving) {
    SCOPED_TRACE(c.expression);
    scoped.Expression = c.expression;
    std::string message;
    // Run returns an empty list without executing anything once the builder has a message, so the
    // text below is what tells a refusal from a search without hits.
    EXPECT_EQ(Run(scoped, &message), Ids{});
    EXPECT_EQ(message, "检索表达式有误：第" + std::to_string(c.at) + "个字符的“)”前面没有对应的“(”，表达式在这里就结束了");
  }
  // Those that stop inside a parenthesis, a literal or a comment would take
  // the conditions after them along: they are incomplete and say so.
  for (const char* expression : {"(1=1", "1=1 /* ", "Title='x", "1=1 OR \"a", "Title = 'abc"}) {
    SCOPED_TRACE(expression);
    scoped.Expression = expression;
    std::string message;
    EXPECT_EQ(Run(scoped, &message), Ids{});
    EXPECT_EQ(message, "检索表达式有误：表达式不完整");
  }
  // Parentheses inside literals, quoted names and comments do not count.
  for (const char* expression : {"Title=')' OR Title='('", "(\"Title\"='x' OR [Title]=')') -- )", "1=1 /* ) */"}) {
    SCOPED_TRACE(expression);
    scoped.Expression = expression;
    std::string message;
    // Only the message matters here, but the query also has to run without throwing. The second
    // expression ends in a line comment, which must not swallow what the builder puts after it.
    Run(scoped, &message);
    EXPECT_EQ(message, "");
  }
}

// Removes the folders directly below the root, except the bin, while the records stay filed under
// the deleted ids. They must still be found, so a search over everything cannot depend on walking
// the folder tree.
TEST_F(LocalSearchSqlTest, RootWithoutSubFoldersStillGivesAllRecordsOutsideTheBin) {
  Sql().Execute("DELETE FROM Folder WHERE ParentID=1 AND FOID<>99");
  // These settings have no grid rows at all. The ids are listed in the order SetUp inserted the
  // records, which is ascending and matches the sorted result without another sort.
  EXPECT_EQ(Run(LocalSearchValues{}), (Ids{obrien, author, percent, zero, quoted}));
}

// The helpers are static and need neither a type nor a database, so this test does without the
// fixture.
TEST(LocalSearchSqlHelpers, ConnectorsFieldsAndYears) {
  EXPECT_EQ(LocalSearchSql::ConnectorToSql("与"), "AND");
  EXPECT_EQ(LocalSearchSql::ConnectorToSql("或"), "OR");
  EXPECT_EQ(LocalSearchSql::ConnectorToSql("非"), "AND NOT");
  EXPECT_EQ(LocalSearchSql::ConnectorToSql("and"), "");
  // Going to SQL and back must return the same connector, including the empty one of the first
  // row.
  for (const char* text : {"与", "或", "非", ""})
    EXPECT_EQ(LocalSearchSql::ConnectorToText(LocalSearchSql::ConnectorToSql(text)), text);
  // Field names are compared without regard to case, as the odd spellings here and below show.
  EXPECT_TRUE(LocalSearchSql::IsWordListField("author"));
  EXPECT_TRUE(LocalSearchSql::IsWordListField("KWTRANS"));
  EXPECT_FALSE(LocalSearchSql::IsWordListField("Title"));
  EXPECT_TRUE(LocalSearchSql::IsNeverSearched("pubyear"));
  EXPECT_TRUE(LocalSearchSql::IsNeverSearched("ClassLabel"));
  EXPECT_FALSE(LocalSearchSql::IsNeverSearched("NOID"));
  // Commas are dropped and reading stops at the first character that is no digit: "2,009" gives
  // 2009, "2,0x9" gives 20, and "x2009" gives 0 because no digit comes first.
  EXPECT_EQ(LocalSearchSql::YearOf("2,009"), 2009);
  EXPECT_EQ(LocalSearchSql::YearOf("2,0x9"), 20);
  EXPECT_EQ(LocalSearchSql::YearOf("x2009"), 0);
  EXPECT_EQ(LocalSearchSql::YearOf(""), 0);
  // Twenty digits exceed a 64-bit integer; the result may be capped but must not wrap round to
  // zero or a negative year.
  EXPECT_GT(LocalSearchSql::YearOf("99999999999999999999"), 0);
}

TEST_F(LocalSearchSqlTest, CaptionsAndNamesThroughTheType) {
  LocalSearchSql builder(type, db);
  EXPECT_EQ(builder.GetFieldName("作者"), "Author");
  // The all-fields caption and an unknown caption both give an empty name, which fits the table
  // above, where a caption without a field searches all fields.
  EXPECT_EQ(builder.GetFieldName("所有字段"), "");
  EXPECT_EQ(builder.GetFieldName("作者 "), "") << "captions compare exactly";
  EXPECT_EQ(builder.GetFieldCaption("Theme"), "主题词");
  EXPECT_EQ(builder.GetFieldCaption("Nothing"), "");
}

}  // namespace
}  // namespace LocalSearchTest
