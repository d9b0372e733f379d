/*
 * Checks the two XML forms in which a search is kept. A strategy goes through SavePolicyXml and
 * LoadPolicyXml; a history record is made by MakeSearchRecord, written by WriteSearchRecordXml,
 * read by ReadSearchRecordXml and put into the form's values by ApplySearchRecord. Loading works
 * on values that already hold grid rows and list items, so the tests prefill them with stale
 * content to see what is replaced and what stays. The bool conversion and the filling of grid rows
 * are checked on their own.
 */
#include <gtest/gtest.h>

#include "Folivex/tools/search/LocalSearchSql.h"
#include "Folivex/tools/search/SearchPolicyXml.h"
#include "Folivex/tools/search/SearchRecordXml.h"
#include "Folivex/tools/search/VariantToBool.h"
#include "Folivex/tools/search/tests/LocalSearchFixture.h"
#include "Platform/OleDate.h"
#include "SRC/DomDocument.h"

namespace LocalSearchTest {
namespace {

// Passed in as the current time, so the default year expected below, 2025, does not depend on the
// day of the run.
constexpr double kNow = 46001.25;  // 2025-12-10 06:00

// Gives fresh, unticked items whose number equals their position, so index 2 and the number 2 both
// mean 精华.
std::vector<SearchListItem> ReadStates() {
  return {{"未读", 0, false}, {"已读", 1, false}, {"精华", 2, false}, {"重点", 3, false}};
}

TEST(SearchPolicyXmlTest, SavedRowsLoadBackFromTheTop) {
  LocalSearchValues values;
  // The first row has no term and does not come back, so the 标题 row loads as row 0. The blanks
  // around O'Brien are trimmed, and the comma in "2,001" is dropped on saving.
  values.Rows = {{"", "所有字段", "模糊", ""}, {"或", "标题", "精确", "  O'Brien  "}, {"非", "作者", "模糊", "Li"}};
  values.PubYears = true;
  values.YearFrom = "2,001";
  values.YearTo = "2010";
  values.Note = true;
  values.DateRange = true;
  values.DateKind = 1;
  values.DateStart = 45000.5;
  values.DateEnd = 45001.25;
  values.ReadStates = ReadStates();
  values.ReadStates[2].Checked = true;
  values.ClassLabels = {{"重要", 7, true}, {"其他", 8, false}};
  values.Expression = "Title LIKE 'a<b'";
  const std::string xml = SavePolicyXml(values, CDomNode());
  // Attribute values stand in double quotes, so the apostrophe needs no escaping.
  EXPECT_NE(xml.find("<Item text0=\"或\" text1=\"标题\" text2=\"精确\" text3=\"O'Brien\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("Start=\"2001\""), std::string::npos);

  LocalSearchValues loaded;
  loaded.Rows = DefaultRows();
  loaded.Rows[4].Term = "stale";
  loaded.ReadStates = ReadStates();
  // The ticks are the reverse of the saved ones, so loading has to both set and clear them.
  loaded.ClassLabels = {{"重要", 7, false}, {"其他", 8, true}};
  CDomNode tree;
  ASSERT_TRUE(LoadPolicyXml(xml, loaded, tree, kNow));
  ASSERT_EQ(loaded.Rows.size(), 5u);
  EXPECT_EQ(loaded.Rows[0], (SearchGridRow{"或", "标题", "精确", "O'Brien"}));
  EXPECT_EQ(loaded.Rows[1], (SearchGridRow{"非", "作者", "模糊", "Li"}));
  EXPECT_EQ(loaded.Rows[2], (SearchGridRow{"与", "标题", "模糊", ""})) << "later rows keep their cells";
  // Two rows were saved, yet the term in the fifth is cleared as well; otherwise an old term would
  // silently join the loaded search.
  EXPECT_EQ(loaded.Rows[4].Term, "");
  EXPECT_TRUE(loaded.PubYears);
  EXPECT_EQ(loaded.YearFrom, "2001");
  EXPECT_TRUE(loaded.Note);
  EXPECT_FALSE(loaded.FullText);
  EXPECT_TRUE(loaded.DateRange);
  EXPECT_EQ(loaded.DateKind, 1);
  EXPECT_DOUBLE_EQ(loaded.DateStart, 45000.5);
  EXPECT_DOUBLE_EQ(loaded.DateEnd, 45001.25);
  EXPECT_TRUE(loaded.ReadStates[2].Checked);
  EXPECT_FALSE(loaded.ReadStates[0].Checked);
  EXPECT_TRUE(loaded.ClassLabels[0].Checked);
  EXPECT_FALSE(loaded.ClassLabels[1].Checked);
  EXPECT_EQ(loaded.Expression, "Title LIKE 'a<b'");
}

TEST(SearchPolicyXmlTest, DefaultsAndBadTexts) {
  struct Case {
    const char* label;
    const char* xml;
    bool loads;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"not XML", "<ITEM><List>", false},
      {"other root", "<RECORD/>", false},
      {"database's own strategy",
       "<ITEM><TreeOrList Check=\"0\"/><List/><Tree/><TreeExpressionForUser></TreeExpressionForUser><PubYear "
       "Check=\"0\" Start=\"\" End=\"\"/><Checks FullFile=\"0\" Abstract=\"0\" HasNote=\"1\" Favorite=\"0\" "
       "Time=\"0\" TType=\"\" T1=\"41442.6052314815\" T2=\"41442.6052314815\"/><ReadStatus/><ClassLabel/></ITEM>",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LocalSearchValues values;
    values.Rows = DefaultRows();
    values.Rows[1].Term = "old";
    values.FullText = values.ExpressionMode = true;
    values.DateKind = 1;
    CDomNode tree;
    EXPECT_EQ(LoadPolicyXml(c.xml, values, tree, kNow), c.loads);
    // These resets are expected for the texts that fail to load too, so a bad strategy does not
    // leave the previous terms and ticks in place.
    EXPECT_EQ(values.Rows[1].Term, "");
    EXPECT_FALSE(values.FullText);
    EXPECT_FALSE(values.ExpressionMode);
    EXPECT_EQ(values.DateKind, 0) << "TType empty selects the first kind";
    // HasNote is 1 in the one text that loads, so the tick and the result agree in each case.
    EXPECT_EQ(values.Note, c.loads);
    if (c.loads) {
      EXPECT_DOUBLE_EQ(values.DateStart, kNow) << "T1 unused while Time is 0";
      // Start is empty in that strategy, so the year falls back to the year of kNow.
      EXPECT_EQ(values.YearFrom, "2025");
    }
  }
}

TEST(SearchPolicyXmlTest, ExpressionTreeNodeIsCarriedThrough) {
  CDomDocument source;
  ASSERT_TRUE(source.LoadXml("<NODE Op=\"and\"><NODE Op=\"leaf\"/></NODE>"));
  LocalSearchValues values;
  values.ExpressionMode = true;
  const std::string xml = SavePolicyXml(values, source.GetRoot());
  LocalSearchValues loaded;
  CDomNode tree;
  ASSERT_TRUE(LoadPolicyXml(xml, loaded, tree, kNow));
  EXPECT_TRUE(loaded.ExpressionMode);
  // The node is compared as text, so its nesting and its attributes must both survive the way
  // through the strategy.
  EXPECT_EQ(tree.GetXml(), "<NODE Op=\"and\"><NODE Op=\"leaf\"/></NODE>");
}

// In the first five checks the default is the opposite of the expected answer, so a function that
// merely returned its default would fail.
TEST(VariantToBoolTest, Readings) {
  EXPECT_TRUE(VariantToBool(Variant(true), false));
  EXPECT_FALSE(VariantToBool(Variant(false), true));
  EXPECT_TRUE(VariantToBool(Variant("1"), false));
  EXPECT_FALSE(VariantToBool(Variant("0"), true));
  EXPECT_TRUE(VariantToBool(Variant(std::int32_t{5}), false));
  EXPECT_TRUE(VariantToBool(Variant("yes?"), true)) << "no reading gives the default";
  EXPECT_FALSE(VariantToBool(Variant(), false));
}

class SearchRecordXmlTest : public LocalSearchFixture {};

TEST_F(SearchRecordXmlTest, RecordRoundTripKeepsTermsAndDates) {
  LocalSearchValues values;
  values.Rows = DefaultRows();
  values.Rows[2].Term = "O'Brien";
  values.Rows[3] = {"非", "作者", "精确", "Li"};
  values.DateRange = true;
  values.DateKind = 1;
  values.DateStart = 45000.0;
  values.DateEnd = 45002.0;
  values.Scope = kScopeSelectedFolders;
  values.Folders = {{topic, "课题"}, {subtopic, "子课题"}};
  values.ReadStates = ReadStates();
  values.ReadStates[1].Checked = true;
  LocalSearchSql builder(type, db);
  const LocalSearchBuild build = builder.Build(values);
  // The year limits come from these arguments, as no year is set in the values. The next test
  // passes 0 and 0 and gets a record without a year range.
  const tagSearchRecord record = MakeSearchRecord(values, build.Conditions, 3, 2001, 2010, db, kNow);
  // The dates count days from 1899-12-30, so 45000 is 2023-03-15 and 45002 is 2023-03-17. Rows
  // without a term leave no trace, and 非 appears as AND NOT between the terms.
  EXPECT_EQ(SearchSummary(record, ""),
            "检索词=O'Brien[标题(模糊)]+AND NOT+Li[作者(精确)] & 最小出版年=2001 & 最大出版年=2010 & 目录=选择目录 & "
            "修改时间:2023-03-15 00:00:00到2023-03-17 00:00:00");

  CSearchRecordDocument holder;
  WriteSearchRecordXml(holder, record, CDomNode());
  const std::string xml = holder.Record().GetXml();
  EXPECT_NE(xml.find("KEY=\"O'Brien\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("CONDITION=\"非\""), std::string::npos);
  EXPECT_NE(xml.find("TIMETYPE=\"修改时间\""), std::string::npos);

  CDomDocument entry;
  // The reader is given the element that contains RECORD, so the bare record is wrapped in an ITEM
  // first.
  ASSERT_TRUE(entry.LoadXml("<ITEM>" + xml + "</ITEM>"));
  tagSearchRecord read;
  ReadSearchRecordXml(entry.GetRoot(), read, {});
  // A record keeps the rows without a term, so O'Brien returns in row 2. In a strategy the filled
  // rows move to the top instead.
  EXPECT_EQ(read.Rows.size(), 5u);
  EXPECT_EQ(read.Folders.size(), 2u);

  // One of the two folders disappears after the record was written, so applying it must report
  // that folder and still select the other.
  Sql().Execute("DELETE FROM Folder WHERE FOID=?", {Variant(subtopic)});
  LocalSearchValues applied;
  applied.Rows = DefaultRows();
  applied.ReadStates = ReadStates();
  const auto missing = ApplySearchRecord(read, applied, db, kNow);
  EXPECT_EQ(missing, std::vector<std::string>{"课题\\子课题"}) << "the stored path";
  ASSERT_EQ(applied.Folders.size(), 1u);
  EXPECT_EQ(applied.Folders[0].first, topic);
  EXPECT_EQ(applied.Rows[2].Term, "O'Brien") << "an apostrophe comes back as typed";
  EXPECT_EQ(applied.Rows[3], (SearchGridRow{"非", "作者", "精确", "Li"}));
  EXPECT_TRUE(applied.DateRange);
  EXPECT_EQ(applied.DateKind, 1);
  EXPECT_DOUBLE_EQ(applied.DateStart, 45000.0);
  EXPECT_DOUBLE_EQ(applied.DateEnd, 45002.0);
  EXPECT_TRUE(applied.PubYears);
  EXPECT_EQ(applied.YearTo, "2010");
  EXPECT_EQ(applied.Scope, kScopeSelectedFolders);
  EXPECT_TRUE(applied.ReadStates[1].Checked);
  // The same search again finds what the first one found.
  LocalSearchValues again = applied;
  again.Folders = {{topic, "课题"}};
  again.DateRange = false;
  EXPECT_TRUE(builder.Build(again).Message.empty());
}

TEST_F(SearchRecordXmlTest, RecordWithoutDateRangeAndOldReadStatus) {
  LocalSearchValues values;
  values.Rows = DefaultRows();
  const tagSearchRecord record = MakeSearchRecord(values, {}, 0, 0, 0, db, kNow);
  CSearchRecordDocument holder;
  WriteSearchRecordXml(holder, record, CDomNode());
  const std::string xml = holder.Record().GetXml();
  // Without a date range the time attributes are left out altogether, whereas PUBYEARS is written
  // with an empty value.
  EXPECT_EQ(xml.find("TIMETYPE"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("TIMESTART"), std::string::npos);
  EXPECT_EQ(xml.find("TIMEEND"), std::string::npos);
  EXPECT_NE(xml.find("PUBYEARS=\"\""), std::string::npos);
  // No row has a term, so the part before the first separator is empty and the summary begins with
  // " & ".
  EXPECT_EQ(SearchSummary(record, "Title='x'"), " & 目录=全部目录 & 检索式=Title='x'");

  const std::vector<std::string> marks = {"重点", "待读", "", "", ""};
  struct Case {
    const char* attribute;
    std::vector<std::string> states;
  };
  // The attribute holds a state as a number: 2 gives 精华, and 3 gives 重点, the first of the marks
  // passed in. A number that matches nothing, or a text that is no number, gives no state.
  const Case cases[] = {{"2", {"精华"}}, {"0", {"未读"}}, {"3", {"重点"}}, {"8", {}}, {"x", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    CDomDocument entry;
    ASSERT_TRUE(entry.LoadXml(std::string("<ITEM><RECORD READSTATUS=\"") + c.attribute +
                              "\" CREATE_MODIFY_TIME=\"FALSE\" TIMETYPE=\"修改时间\" DIRTYPE=\"全部目录\"/></ITEM>"));
    tagSearchRecord read;
    ReadSearchRecordXml(entry.GetRoot(), read, marks);
    EXPECT_EQ(read.ReadStatus, c.states);
    EXPECT_EQ(read.TimeType, "") << "time attributes only with the date range on";
    LocalSearchValues applied;
    applied.ReadStates = ReadStates();
    // Switched on beforehand, so that the check below proves that applying the record turns it
    // off.
    applied.DateRange = true;
    ApplySearchRecord(read, applied, db, kNow);
    EXPECT_FALSE(applied.DateRange);
    EXPECT_FALSE(applied.PubYears);
    EXPECT_EQ(applied.YearFrom, "2025");
    EXPECT_EQ(applied.Scope, kScopeAllRecords);
  }
  // An ITEM without a RECORD is no error; it leaves the record's fields empty.
  tagSearchRecord none;
  CDomDocument empty;
  ASSERT_TRUE(empty.LoadXml("<ITEM/>"));
  ReadSearchRecordXml(empty.GetRoot(), none, marks);
  EXPECT_TRUE(none.Rows.empty());
  EXPECT_EQ(none.DirType, "");
}

// The term in the third source row makes the one-row grid grow to three. The second source row has
// no term, so only its 与 shows up: the field is the default 所有字段, not the 标题 of the source.
TEST(FillConditionRowsTest, AddsDefaultRowsUpToEachTerm) {
  std::vector<SearchGridRow> grid = {{"", "所有字段", "模糊", ""}};
  FillConditionRows({{"", "所有字段", "模糊", ""}, {"与", "标题", "模糊", ""}, {"或", "作者", "精确", "Li"}}, grid);
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[1], (SearchGridRow{"与", "所有字段", "模糊", ""}));
  EXPECT_EQ(grid[2], (SearchGridRow{"或", "作者", "精确", "Li"}));
}

}  // namespace
}  // namespace LocalSearchTest
