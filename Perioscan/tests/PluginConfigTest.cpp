// The form's databases and fields as "PluginConfig.xml" gives them, and the
// term rows applied to a setting and a setting put back into the rows.

#include "Perioscan/PluginConfig.h"
#include "Perioscan/TermList.h"

#include <gtest/gtest.h>

namespace Perioscan::Test {

namespace {

// Reduces the fields to their ids in the order given, so that one comparison covers content, order
// and repeats.
std::vector<std::string> FieldIds(const std::vector<SearchField>& fields)
{
    std::vector<std::string> ids;
    for (const SearchField& field : fields)
        ids.push_back(field.id);
    return ids;
}

} // namespace

// Numbers count by value: "-1" and "2" are true, "0.0" is false. Of the words, true, t, yes and y
// count in either case, while "on", "是" and the near miss "truth" do not.
TEST(PluginConfigTest, FavourTextsReadAsTruthValues)
{
    const struct {
        const char* text;
        bool favour;
    } cases[] = {
        {"", false},     {"true", true},  {"TRUE", true}, {"false", false}, {"1", true},   {"0", false},
        {"-1", true},    {"2", true},     {"0.0", false}, {"T", true},      {"t", true},   {"yes", true},
        {"YES", true},   {"Y", true},     {"y", true},    {"no", false},    {"N", false},  {"on", false},
        {"是", false},   {"truth", false}, {" ", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FavourValue(row.text), row.favour) << '"' << row.text << '"';
}

// Both PERIOSCAN entries add their databases in file order and OTHER adds none, which gives
// PSO_MZ, PSO_EN and PSO_OLD.
TEST(PluginConfigTest, DatabasesAndFieldsComeInFileOrderWithTheGeneralListAsFallback)
{
    PerioscanConfig config;
    ASSERT_TRUE(config.LoadXml(R"(<Config><PluginConfig><NetSearch>
        <NetDB id="OTHER" name="x"><DBList><DB id="X1" name="其他"/></DBList></NetDB>
        <NetDB id="PERIOSCAN" name="期刊">
          <DBList><DB id="PSO_MZ" name="中文" favor="yes"/><DB id="PSO_EN" name="外文"/></DBList>
          <FieldList id="PSO_MZ"><Field id="T" name="题名"/><Field id="K" name="关键词"/></FieldList>
          <FieldList><Field id="A" name="作者"/></FieldList>
        </NetDB>
        <NetDB id="PERIOSCAN" name="期刊二"><DBList><DB id="PSO_OLD" name="旧库" favor="0"/></DBList></NetDB>
      </NetSearch></PluginConfig></Config>)"));
    const std::vector<DatabaseEntry>& databases = config.Databases();
    // Stops the test on a wrong count, since the checks below index into the list.
    ASSERT_EQ(databases.size(), 3u);
    EXPECT_EQ(databases[0].dbId, "PSO_MZ");
    EXPECT_EQ(databases[0].netDbName, "期刊");
    EXPECT_TRUE(databases[0].favour);
    // This entry has no favor attribute at all, which reads as false.
    EXPECT_FALSE(databases[1].favour);
    EXPECT_EQ(databases[2].netDbName, "期刊二");
    // PSO_MZ has a list under its own id, so the author field of the list without an id is not
    // added.
    EXPECT_EQ(FieldIds(config.Fields(databases[0])), (std::vector<std::string>{"T", "K"}));
    // Without a list of its own, a database gets every list of its network
    // database.
    EXPECT_EQ(FieldIds(config.Fields(databases[1])), (std::vector<std::string>{"T", "K", "A"}));
}

// Broken XML and a missing file fail to load. Well-formed XML without the expected elements loads
// but holds no databases.
TEST(PluginConfigTest, BrokenOrForeignFilesGiveNoDatabases)
{
    PerioscanConfig config;
    EXPECT_FALSE(config.LoadXml("<Config><PluginConfig>"));
    EXPECT_FALSE(config.Load("/nonexistent/PluginConfig.xml"));
    ASSERT_TRUE(config.LoadXml("<Config><AllTypes/></Config>"));
    EXPECT_TRUE(config.Databases().empty());
    // An id with quotes is compared as text, never put into a query.
    ASSERT_TRUE(config.LoadXml(R"(<Config><PluginConfig><NetSearch><NetDB id="PERIOSCAN' or '1'='1">
        <DBList><DB id="D"/></DBList></NetDB></NetSearch></PluginConfig></Config>)"));
    EXPECT_TRUE(config.Databases().empty());
}

// Follows the rows through a full round: built from the fields, filled from saved terms, edited,
// and read back as terms.
TEST(TermListTest, RowsGoToTermsAndBack)
{
    const std::vector<SearchField> fields = {{"题名", "T"}, {"关键词", "K"}, {"刊名", "J"}, {"作者", "A"}, {"机构", "S"}};
    std::vector<CTermRecord> rows = TermRowsFor(fields);
    ASSERT_EQ(rows.size(), 5u);
    // The first row has nothing before it to be joined to, so its logic cell is empty and locked;
    // the second starts with 与.
    EXPECT_EQ(rows[0].Item(CTermRecord::kLogic).Text(), "");
    EXPECT_FALSE(rows[0].Item(CTermRecord::kLogic).Editable());
    EXPECT_EQ(rows[1].Item(CTermRecord::kLogic).Text(), "与");

    // Field X is not among the fields, so its row shows no field name but keeps its logic and
    // term. The three terms use up K and T, the two rows left take J and A, and S finds no row.
    PutTermsIntoRows({{"", "K", "肝癌"}, {"OR", "T", "肝肿瘤"}, {"NOT", "X", "儿童"}}, fields, rows);
    // The rows left offer the fields no term names.
    const char* expected[][3] = {{"", "关键词", "肝癌"}, {"或", "题名", "肝肿瘤"}, {"非", "", "儿童"},
                                 {"与", "刊名", ""},   {"与", "作者", ""}};
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (int column = 0; column < CTermRecord::kColumnCount; ++column)
            EXPECT_EQ(rows[row].Item(column).Text(), expected[row][column]) << row << ',' << column;

    // A term of blanks only drops its whole row, and blanks around a term are trimmed. The row
    // with the unknown field comes back with an empty field id, so the X is lost in the round.
    rows[1].Item(CTermRecord::kTerm).SetText("  \t ");
    rows[3].Item(CTermRecord::kTerm).SetText(" 中华 ");
    const std::vector<SearchTerm> terms = TermsFromRows(rows, fields);
    EXPECT_EQ(terms, (std::vector<SearchTerm>{{"", "K", "肝癌"}, {"NOT", "", "儿童"}, {"AND", "J", "中华"}}));

    // A record update's title and journal: the journal shows once.
    rows = TermRowsFor(fields);
    // The terms take 题名 and 刊名, and the other three rows get the remaining fields in their old
    // order. Without leaving out the used ones, 刊名 would appear again further down.
    PutTermsIntoRows({{"", "T", "标题"}, {"AND", "J", "中华医学杂志"}}, fields, rows);
    std::vector<std::string> shown;
    for (const CTermRecord& row : rows)
        shown.push_back(row.Item(CTermRecord::kField).Text());
    EXPECT_EQ(shown, (std::vector<std::string>{"题名", "刊名", "关键词", "作者", "机构"}));
}

// Here -1 stands for an unreadable year, while 0 is taken as a year. The pair behaves as if
// ordered first and filled afterwards: 2010 and -1 give 1989 to 2010, where filling first would
// give 2010 to 2026.
TEST(TermListTest, YearsAreOrderedAndUnreadableOnesFallBack)
{
    const struct {
        int first, second, begin, end;
    } cases[] = {
        {2010, 2005, 2005, 2010}, {2005, 2010, 2005, 2010}, {-1, 2010, 1989, 2010},
        {2010, -1, 1989, 2010},   {-1, -1, 1989, 2026},     {0, 2000, 0, 2000},
    };
    for (const auto& row : cases)
        EXPECT_EQ(OrderedYears(row.first, row.second, 2026), std::make_pair(row.begin, row.end))
            << row.first << ' ' << row.second;
}

} // namespace Perioscan::Test
